// The value texts have one home: every place of the panel and the menus that
// shows a field's value reads what FieldValueText says, for every raw value.
// The places and what they show are taken from the rendered widgets and
// menus, not from the tables that build them.

#include "gui/menus/MenuViewFixture.h"

#include "panel/FieldTexts.h"
#include "panel/PanelForm.h"
#include "registers/RegisterBank.h"
#include "registers/RegisterTable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cstring>
#include <map>
#include <vector>

using namespace menutest;

namespace
{
std::string WithoutMnemonic(const QString& text)
{
    return QString(text).remove(QLatin1Char('&')).toStdString();
}

int RegisterNumber(const char* key)
{
    for (std::size_t i = 0; i < g_nRegisterDefs; ++i)
    {
        if (std::strcmp(g_aRegisterDefs[i].pszKey, key) == 0)
            return g_aRegisterDefs[i].nNumber;
    }
    return -1;
}

// The rendered value items of a Regs value submenu: its title is its field's
// name, and one field (Taps) has a submenu under each canceller.
struct SValueMenu
{
    std::string strField;
    std::string strParent;
    QMenu* pMenu;
};

void CollectValueMenus(QMenu* pMenu, const std::string& parent, std::vector<SValueMenu>& out)
{
    for (QAction* pAction : pMenu->actions())
    {
        if (!pAction->menu())
            continue;
        const std::string title = WithoutMnemonic(pAction->text());
        bool values = false;
        for (QAction* pItem : pAction->menu()->actions())
            values = values || (!pItem->menu() && pItem->actionGroup());
        if (values)
            out.push_back({title, parent, pAction->menu()});
        CollectValueMenus(pAction->menu(), title, out);
    }
}

std::string MarkedText(QMenu* pMenu)
{
    for (QAction* pItem : pMenu->actions())
    {
        if (pItem->actionGroup() && pItem->isChecked())
            return WithoutMnemonic(pItem->text());
    }
    return {};
}
}

TEST(FieldTexts, NamesEveryValueOfEveryFieldAndFallsBackToTheNumber)
{
    for (std::size_t f = 0; f < g_nBitfieldDefs; ++f)
    {
        const SBitfieldDef& def = g_aBitfieldDefs[f];
        EXPECT_FALSE(FieldValueTexts(def.pszName).empty()) << def.pszName;
        // Every value SetBitfield allows has a text of its own.
        for (int v = def.nMin; v <= def.nMax; ++v)
            EXPECT_NE(FieldValueText(def.pszName, v), std::to_string(v)) << def.pszName << " " << v;
    }
    struct SCase
    {
        const char* pszField;
        int nValue;
        const char* pszText;
    };
    const SCase cases[] = {
        {"RVol", 5, "+15 dB"},
        {"RVol", 15, "mute"},
        {"TVol", 10, "0 dB"},
        {"RSThd", 3, "error"},
        {"Taps", 1, "NEC 16 ms, AEC 47.5 ms"},
        {"AECD", 0, "enabled"},
        {"AECD", 1, "disabled"},
        {"HwlD", 1, "on"},
        {"AuNECD", 0, "enabled"},
        {"Mic", 0, "disabled"},
        {"ACC", 1, "Clear"},
        {"ACC", 3, "3"},
        {"RVol", 16, "16"},
        {"RVol", -1, "-1"},
        {"NoSuchField", 2, "2"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FieldValueText(c.pszField, c.nValue), c.pszText) << c.pszField << " " << c.nValue;
    EXPECT_TRUE(FieldValueTexts("Taps", "NoSuchShare").empty());
    EXPECT_STREQ(FieldValueTexts("Taps", "AEC")[0], "55.5 ms");
}

class FieldTextsRendered : public CMenuViewFixture
{
protected:
    // Stores v as the field's raw bits, as a board read-back would, and lets
    // the refresh show it.
    void SetRaw(const SBitfieldDef& def, int value)
    {
        const int reg = RegisterNumber(def.pszRegisterKey);
        int word = 0;
        Processor().GetRegister(reg, word, 1);
        const int mask = ((1 << def.nWidth) - 1) << def.nShift;
        Processor().GetBank()->SetRegister(reg, (word & ~mask) | (value << def.nShift), 1);
        m_pView->PostRefresh(0);
        Pump();
    }

    // What each place showing this field reads now, by place.
    std::map<std::string, std::string> Shown(const std::string& field, const std::vector<SValueMenu>& menus)
    {
        std::map<std::string, std::string> shown;
        std::map<std::string, std::string> shares; // Taps: share name -> text
        for (const SPanelControlDef& def : PanelControlDefs())
        {
            QWidget* pWidget = m_pView->Control(def.nId);
            const std::string place = "control " + std::to_string(def.nId);
            // Labels and captions read "<field>: <text>" or "<field> (<share>): <text>".
            QString text;
            if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
                text = pLabel->text();
            else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
                text = pGroup->title();
            const std::string s = text.toStdString();
            const std::size_t colon = s.find(": ");
            if (colon != std::string::npos && (s.rfind(field + ": ", 0) == 0 || s.rfind(field + " (", 0) == 0))
            {
                const std::string value = s.substr(colon + 2);
                if (s.rfind(field + " (", 0) == 0)
                    shares[s.substr(field.size() + 2, colon - field.size() - 3)] = value;
                else
                    shown[place] = value;
                continue;
            }
            if (!def.pszField || def.pszField != field)
                continue;
            if (auto* pList = qobject_cast<QComboBox*>(pWidget))
                shown[place] = pList->currentText().toStdString();
            else if (auto* pBox = qobject_cast<QCheckBox*>(pWidget))
                shown[place] = def.eKind == EPanelKind::EnableBox ? (pBox->isChecked() ? "enabled" : "disabled")
                                                                  : (pBox->isChecked() ? "on" : "off");
            else if (auto* pButton = qobject_cast<QPushButton*>(pWidget); pButton && pButton->isChecked())
                shown["radios of " + field] = pButton->text().toStdString();
        }
        if (!shares.empty())
            shown["labels"] = "NEC " + shares["NEC"] + ", AEC " + shares["AEC"];
        std::map<std::string, std::string> menuShares;
        for (const SValueMenu& menu : menus)
        {
            if (menu.strField != field)
                continue;
            const std::string marked = MarkedText(menu.pMenu);
            if (marked.empty())
                continue;
            if (field == "Taps")
                menuShares[menu.strParent == "Network EC" ? "NEC" : "AEC"] = marked;
            else
                shown["menu " + menu.strParent + " > " + field] = marked;
        }
        if (!menuShares.empty())
            shown["menus"] = "NEC " + menuShares["NEC"] + ", AEC " + menuShares["AEC"];
        return shown;
    }
};

TEST_F(FieldTextsRendered, EveryPlaceShowsTheFieldsTextForEveryRawValue)
{
    std::vector<SValueMenu> menus;
    CollectValueMenus(m_pMenu->RegsMenu(), "Regs", menus);
    ASSERT_EQ(menus.size(), 29u); // 28 value fields, Taps twice

    for (std::size_t f = 0; f < g_nBitfieldDefs; ++f)
    {
        const SBitfieldDef& def = g_aBitfieldDefs[f];
        std::size_t places = 0;
        for (int v = 0; v < (1 << def.nWidth); ++v)
        {
            SetRaw(def, v);
            const std::map<std::string, std::string> shown = Shown(def.pszName, menus);
            places = std::max(places, shown.size());
            for (const auto& [place, text] : shown)
                EXPECT_EQ(text, FieldValueText(def.pszName, v)) << def.pszName << " = " << v << " at " << place;
        }
        EXPECT_GE(places, 1u) << def.pszName << " shows its value nowhere";
    }
}
