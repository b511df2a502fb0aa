/*
 * Passes refresh requests to the notify window when there is one.
 */
#include "CommandHost.h"

#include "NotifyWindow.h"

void CCommandHost::NotifyRefresh(int context)
{
    if (m_pNotifyWindow)
        m_pNotifyWindow->PostRefresh(context);
}
