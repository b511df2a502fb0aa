#pragma once

#include <QIcon>

// The program's icon, drawn in the palette's colours: a loudspeaker with
// sound waves on a rounded tile.
QIcon AppIcon();
