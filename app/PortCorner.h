#pragma once

class CMenuBarCorner;
class CVX2710SFView;
class IPlatformServices;

// The serial-port part of the menu bar's corner: the connection indicator
// and its menu entries.
void AddPortCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices* pPlatform);
