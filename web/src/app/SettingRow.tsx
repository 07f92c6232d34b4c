import type { ReactNode } from 'react';

export interface SettingRowProps {
  label: ReactNode;
  help?: ReactNode;
  /** The id of the control, so that its label names it. */
  htmlFor?: string;
  children: ReactNode;
}

/** One setting: its label and help on the left, its control on the right. */
export function SettingRow({ label, help, htmlFor, children }: SettingRowProps) {
  return (
    <div className="rk-setting">
      <div>
        <label className="rk-setting__label" htmlFor={htmlFor}>
          {label}
        </label>
        {help && <div className="rk-setting__help">{help}</div>}
      </div>
      {children}
    </div>
  );
}

/** An outlined panel of the settings page with its title. */
export function SettingsPanel({ title, id, children }: { title: string; id?: string; children: ReactNode }) {
  return (
    <section className="rk-panel" id={id}>
      <h2 className="rk-panel__title">{title}</h2>
      {children}
    </section>
  );
}
