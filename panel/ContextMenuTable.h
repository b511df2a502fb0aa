#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <span>
#include <vector>

// A block of the panel and the Regs submenu a right-click on it pops up.
struct SContextMenuRow
{
    int nGroupBox;
    std::vector<int> submenuPath; // positions below "&Regs"
};

// The twelve blocks in the order they are tested.
std::span<const SContextMenuRow> ContextMenuTable();

// The Regs submenu path for a point: that of the first group box whose
// whole outer rectangle holds it, {} (the whole Regs menu) when none does.
// groupBoxRect gives a box's rectangle in the point's coordinates.
std::vector<int> ContextMenuPath(const QPoint& point, const std::function<QRect(int id)>& groupBoxRect);
