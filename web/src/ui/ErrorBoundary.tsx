import { Component, type ErrorInfo, type ReactNode } from 'react';

export interface ErrorBoundaryProps {
  fallback: (error: Error, reset: () => void) => ReactNode;
  /** When this value changes while an error shows, the boundary resets. */
  resetOn?: unknown;
  /** Told of every caught error (the boot uses it to know that the start went wrong). */
  onCatch?: (error: Error) => void;
  children?: ReactNode;
}

interface State {
  error: Error | null;
  resetOn: unknown;
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, State> {
  state: State = { error: null, resetOn: this.props.resetOn };

  static getDerivedStateFromError(value: unknown): Partial<State> {
    return { error: asError(value) };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: State): Partial<State> | null {
    if (props.resetOn !== state.resetOn) return { resetOn: props.resetOn, error: null };
    return null;
  }

  componentDidCatch(value: unknown, info: ErrorInfo): void {
    const error = asError(value);
    console.error(error, info.componentStack);
    this.props.onCatch?.(error);
  }

  reset = (): void => this.setState({ error: null });

  render(): ReactNode {
    return this.state.error ? this.props.fallback(this.state.error, this.reset) : this.props.children;
  }
}
