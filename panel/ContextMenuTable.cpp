#include "ContextMenuTable.h"

namespace
{
const SContextMenuRow kRows[] = {
    {1114, {0}},    // "RX Suppression"          > "&RX Suppression"
    {1115, {1}},    // "TX Suppression"          > "&TX Suppression"
    {1120, {2}},    // "Network Echo Canceller"  > "&Network EC"
    {1121, {3}},    // "Acoustic Echo Canceller" > "&Acoustic EC"
    {1132, {4}},    // "Half-Duplex"             > "&Half-Duplex"
    {1133, {5}},    // "VX2710 Control"          > "&Controls"
    {1116, {6, 0}}, // "RGain" > "&Gain/Volume" > "R&Gain"
    {1117, {6, 1}}, // "TGain"                   > "TGa&in"
    {1119, {6, 2}}, // "ASdt"                    > "&ASdt"
    {1118, {6, 3}}, // "NSdt"                    > "&NSdt"
    {1113, {6, 4}}, // "RVol"                    > "&RVol"
    {1112, {6, 5}}, // "TVol"                    > "&TVol"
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
