#pragma once

#include <QIcon>

// The program's icon, drawn from app/vxb2710.svg (built in as a resource):
// a loudspeaker with sound waves on a rounded tile. The installed theme
// icons come from the same file.
QIcon AppIcon();
