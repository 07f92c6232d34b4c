import { LanguageNotice } from './LanguageNotice';
import { PrintNotices } from './PrintNotices';
import { RestartNotice } from './RestartNotice';
import { SessionGate } from './SessionGate';
import { WindowControls } from './WindowControls';
import { UpdateNotifier } from '../updates/UpdateNotifier';

export function AppRoot() {
  return (
    <>
      <SessionGate />
      <WindowControls />
      <UpdateNotifier />
      <RestartNotice />
      <PrintNotices />
      <LanguageNotice />
    </>
  );
}
