import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Joins class names (dropping empty parts, expanding arrays and condition objects), then lets
// the later of two conflicting utility classes win, so a caller's class overrides a default.
export function mergeClasses(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}

export const cn = mergeClasses;
