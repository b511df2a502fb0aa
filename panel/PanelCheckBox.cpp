#include "PanelCheckBox.h"

void CPanelCheckBox::nextCheckState()
{
    // Qt calls this for a user's click only, just before it repaints the box.
    QCheckBox::nextCheckState();
    emit Flipped();
}
