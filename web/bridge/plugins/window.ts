// The page's own window. The window has no system title bar; the page draws its own and starts
// a move with startDragging from a mousedown on the region it marks for dragging.
import { invoke } from "../commands";

export function minimizeWindow(): Promise<null> {
  return invoke("plugin:window|minimize");
}

export function toggleMaximizeWindow(): Promise<null> {
  return invoke("plugin:window|toggle_maximize");
}

export function closeWindow(): Promise<null> {
  return invoke("plugin:window|close");
}

export function startDragging(): Promise<null> {
  return invoke("plugin:window|start_dragging");
}

export function isMaximized(): Promise<boolean> {
  return invoke("plugin:window|is_maximized");
}
