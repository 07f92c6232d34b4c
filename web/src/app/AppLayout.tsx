import { IxApplication, IxMessageBar } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { Suspense } from 'react';
import { useTranslation } from 'react-i18next';
import { Outlet } from 'react-router';
import { backendConfigured } from '../data/backendSettings';
import { useUserChannel } from '../state/feeds';
import { AppHeader } from './AppHeader';
import { menuPinnedAtom } from '../platform/preferences';
import { SideMenu } from './SideMenu';

/** The signed-in frame around every routed page; it keeps the user's change feed open. */
export function AppLayout() {
  useUserChannel();
  const { t } = useTranslation();
  const pinned = useAtomValue(menuPinnedAtom);
  return (
    <IxApplication forceBreakpoint={pinned ? 'lg' : 'md'}>
      <AppHeader />
      <SideMenu />
      <main className="rk-content">
        {!backendConfigured && (
          <div className="rk-content__notice">
            <IxMessageBar type="warning" persistent>
              {t('app.configMissing')}
            </IxMessageBar>
          </div>
        )}
        {/* A page whose chunk is still on its way leaves the content empty for that moment. */}
        <Suspense>
          <Outlet />
        </Suspense>
      </main>
    </IxApplication>
  );
}
