#include "ContextMenuTable.h"

#include "console/ControlIds.h"

namespace
{
// Group box, then the submenu's path below "&Regs".
const SContextMenuRow kRows[] = {
    {kIdRxSuppressionGroup, {0}}, // "&RX Suppression"
    {kIdTxSuppressionGroup, {1}}, // "&TX Suppression"
    {kIdNecGroup, {2}},           // "&Network EC"
    {kIdAecGroup, {3}},           // "&Acoustic EC"
    {kIdHalfDuplexGroup, {4}},    // "&Half-Duplex"
    {kIdControlGroup, {5}},       // "&Controls"
    {kIdRGainGroup, {6, 0}},      // "&Gain/Volume" > "R&Gain"
    {kIdTGainGroup, {6, 1}},      // "&Gain/Volume" > "TGa&in"
    {kIdASdtGroup, {6, 2}},       // "&Gain/Volume" > "&ASdt"
    {kIdNSdtGroup, {6, 3}},       // "&Gain/Volume" > "&NSdt"
    {kIdRVolGroup, {6, 4}},       // "&Gain/Volume" > "&RVol"
    {kIdTVolGroup, {6, 5}},       // "&Gain/Volume" > "&TVol"
};
}

std::span<const SContextMenuRow> ContextMenuTable()
{
    return kRows;
}

std::vector<int> ContextMenuPath(const QPoint& point, const std::function<QRect(int id)>& groupBoxRect)
{
    for (const SContextMenuRow& row : kRows)
    {
        if (groupBoxRect(row.nGroupBox).contains(point))
            return row.submenuPath;
    }
    return {};
}
