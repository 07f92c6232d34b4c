import { IxMenu, IxMenuItem } from '../ui/kit';
import { iconAddCircle, iconBuilding1, iconCogwheel, iconHome, iconList, iconPin, iconPinFilled, iconProjectServer } from '@siemens/ix-icons/icons';
import { useAtom, useAtomValue } from 'jotai';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { suggestionsAtom } from '../org/suggestions';
import { isAdminAtom } from '../state/session';
import { menuPinnedAtom } from '../platform/preferences';

/** How long the unpinned menu stays open after the pointer left it. */
export const MENU_COLLAPSE_DELAY_MS = 150;

// The menu's own buttons (expand toggle and the like) would fight the hover rule.
const SHADOW_STYLE = '.menu-buttons { display: none !important; }';

function hideBuiltInButtons(menu: HTMLElement): void {
  const root = menu.shadowRoot;
  if (!root || root.querySelector('style[data-rk]')) return;
  const style = document.createElement('style');
  style.setAttribute('data-rk', '');
  // The page's policy admits style elements only with the nonce its own style element carries.
  const nonce = document.querySelector<HTMLStyleElement>('style[nonce]')?.nonce;
  if (nonce) style.nonce = nonce;
  style.textContent = SHADOW_STYLE;
  root.appendChild(style);
}

interface Item {
  id: string;
  label: string;
  icon: string;
  to: string;
  active: (path: string) => boolean;
}

const ITEMS: Item[] = [
  { id: 'menu-dashboard', label: 'nav.dashboard', icon: iconHome, to: '/', active: (p) => p === '/' || p === '/dashboard' },
  { id: 'menu-jobs', label: 'nav.jobs', icon: iconList, to: '/jobs', active: (p) => (p === '/jobs' || p.startsWith('/jobs/')) && p !== '/jobs/new' },
  { id: 'menu-new-job', label: 'nav.newJob', icon: iconAddCircle, to: '/jobs/new', active: (p) => p === '/jobs/new' },
  { id: 'menu-workers', label: 'nav.workers', icon: iconProjectServer, to: '/workers', active: (p) => p.startsWith('/workers') },
  { id: 'menu-organization', label: 'nav.organization', icon: iconBuilding1, to: '/organization', active: (p) => p === '/organization' },
];

/**
 * Expanded while pinned or hovered; leaving collapses it a moment later. A click on an item
 * collapses it at once, although the pointer is still over it: open over the page, it would
 * take the next click meant for the page. The pointer entering again expands it again.
 */
function useHoverExpand(pinned: boolean) {
  const [hovered, setHovered] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return {
    expanded: pinned || hovered,
    enter: () => {
      clearTimeout(timer.current);
      setHovered(true);
    },
    leave: () => {
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setHovered(false), MENU_COLLAPSE_DELAY_MS);
    },
    collapse: () => {
      clearTimeout(timer.current);
      setHovered(false);
    },
  };
}

export function SideMenu() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [pinned, setPinned] = useAtom(menuPinnedAtom);
  const { expanded, enter, leave, collapse } = useHoverExpand(pinned);
  const expandedRef = useRef(expanded);
  expandedRef.current = expanded;
  const isAdmin = useAtomValue(isAdminAtom);
  const suggestions = useAtomValue(suggestionsAtom).data;
  const pendingSuggestions = isAdmin ? (suggestions?.length ?? 0) : 0;
  const menuRef = useRef<HTMLIxMenuElement>(null);

  useEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    void customElements.whenDefined('ix-menu').then(() => menu.componentOnReady?.()).then(() => hideBuiltInButtons(menu));
  }, []);

  const go = (to: string) => () => {
    collapse();
    void navigate(to);
  };

  return (
    <IxMenu
      id="side-menu"
      ref={menuRef}
      applicationName={t('app.fullName')}
      applicationDescription={t('app.tagline')}
      startExpanded={false}
      expand={expanded}
      // The menu's expand state follows the hover and pin rules only.
      onExpandChange={(event) => {
        if (event.detail !== expandedRef.current) event.preventDefault();
      }}
      onMouseEnter={enter}
      onMouseLeave={leave}
    >
      {ITEMS.map((item) => (
        <IxMenuItem
          key={item.id}
          id={item.id}
          label={t(item.label)}
          icon={item.icon}
          active={item.active(pathname)}
          notifications={item.id === 'menu-organization' && pendingSuggestions > 0 ? pendingSuggestions : undefined}
          onClick={go(item.to)}
        />
      ))}
      <IxMenuItem id="menu-settings" slot="bottom" label={t('nav.settings')} icon={iconCogwheel} active={pathname === '/settings'} onClick={go('/settings')} />
      <IxMenuItem
        id="menu-pin-toggle"
        slot="bottom"
        label={pinned ? t('nav.unpinMenu') : t('nav.pinMenu')}
        icon={pinned ? iconPinFilled : iconPin}
        onClick={() => {
          collapse();
          setPinned(!pinned);
        }}
      />
    </IxMenu>
  );
}
