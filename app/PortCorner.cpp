#include "PortCorner.h"

#include "ConnectionIndicator.h"
#include "MenuBarCorner.h"

void AddPortCorner(CMenuBarCorner& corner, CVX2710SFView* pView, IPlatformServices*)
{
    corner.AddWidget(new CConnectionIndicator(pView, corner.Menu()));
}
