// Around the views: a view that throws while rendering is reported and replaced by its message
// for the rest of the page's life. It sits outside the routes' identity key, so neither
// navigation nor refresh brings the views back; the bars and the toasts keep working.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { errorMessage } from "../bridge/native";
import { captureError } from "../telemetry/events";

interface State {
  error: unknown;
  failed: boolean;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: undefined, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo) {
    captureError(error, {
      source_handler: "react.error_boundary",
      component_stack: info.componentStack ?? "",
      // The web view document's address; the in-memory route is no part of it.
      route: window.location.hash || window.location.pathname,
    });
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" data-slot="view-error" className="p-6 text-sm text-red-300">
        <p className="font-bold">Something broke.</p>
        <p className="opacity-80">{errorMessage(this.state.error)}</p>
      </div>
    );
  }
}
