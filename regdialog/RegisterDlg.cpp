/*
 * Shows register words as check boxes and hexadecimal texts, and turns a click on a box into a
 * bitfield toggle in the command processor. A click does not write to the widgets itself:
 * RefreshRegisters copies the cached words into them. The list from BitBoxes sets one order for
 * creating the boxes, finding tips and matching difference marks. Widget pointers are good only
 * while the window exists, and OnWindowDestroyed clears them. The differing bits stay in the
 * object, so CreateWindow can show them in a new window.
 */
#include "RegisterDlg.h"

#include "console/DialogUnits.h"
#include "console/DifferenceMarks.h"
#include "console/ToolTipFilter.h"
#include "console/UndoKeys.h"
#include "engine/CommandProcessor.h"
#include "registers/RegisterTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace
{
// Columns of the form, one per register, in dialog units.
constexpr int kColumnX[CRegisterDlg::kRegisters] = {7, 73, 140, 207, 274, 341};
// Box rows for bits 15 down to 4, in three groups of four.
constexpr int kBoxWidth = 50;
// Indexed by 15 - bit, so bit 15 sits at 36 and bit 4 at 151. The step is 9 units, and 17 after
// bits 12 and 8 to part the groups.
constexpr int kBoxY[CRegisterDlg::kBitsPerRegister] = {36, 45, 54, 63, 80, 89, 98, 107, 124, 133, 142, 151};

// The boxes come out in field table order, not in id order, so a position in this list is not an
// index into m_apBoxes.
std::vector<CRegisterDlg::SBitBox> BuildBitBoxes()
{
    std::vector<CRegisterDlg::SBitBox> boxes;
    for (std::size_t f = 0; f < kBitfieldDefCount; ++f)
    {
        const SBitfieldDef& field = kBitfieldDefs[f];
        const int reg = RegisterNumberOfKey(field.pszRegisterKey);
        if (reg < 0 || reg >= CRegisterDlg::kRegisters)
            continue;
        // A one-bit field's box carries its name; a wider field's boxes add
        // the bit's index within the field, top bit first.
        for (int i = field.nWidth - 1; i >= 0; --i)
        {
            const int bit = field.nShift + i;
            // Other bits have no slot: bit 3 would give offset 12, which belongs to the next
            // register's bit 15.
            if (bit < 4 || bit > 15)
                continue;
            std::string label = field.pszName;
            if (field.nWidth > 1)
                label += std::to_string(i);
            // Ids run by register, then from bit 15 down: register 2, bit 13 gives 12 * 2 + 2, so
            // kFirstBoxId + 26. The same offset indexes m_apBoxes.
            boxes.push_back({CRegisterDlg::kFirstBoxId + CRegisterDlg::kBitsPerRegister * reg + (15 - bit), reg, bit,
                             field.pszName, i, label});
        }
    }
    return boxes;
}
}

CRegisterDlg::CRegisterDlg(CCommandProcessor* pProcessor, QWidget* pParent, std::function<void(int id)> command)
    : m_pProcessor(pProcessor), m_pParent(pParent), m_command(std::move(command))
{
    m_window.SetPlacement(CWindowPlacement(QStringLiteral("RegisterDetails"), false));
}

CRegisterDlg::~CRegisterDlg() = default;

const std::vector<CRegisterDlg::SBitBox>& CRegisterDlg::BitBoxes()
{
    // Built on the first call and then left unchanged: the click handlers hold references to its
    // elements.
    static const std::vector<SBitBox> boxes = BuildBitBoxes();
    return boxes;
}

// May be called before or after the window opens, because TipAt looks at the callbacks each time.
void CRegisterDlg::SetToolTips(BitTip bitTip, WordTip wordTip)
{
    m_bitTip = std::move(bitTip);
    m_wordTip = std::move(wordTip);
}

// Boxes are tried before words. Without a hit, or without the matching callback, the text is empty
// and rect keeps its value.
std::string CRegisterDlg::TipAt(const QPoint& pos, QRect& rect) const
{
    for (const SBitBox& box : BitBoxes())
    {
        const QCheckBox* checkBox = m_apBoxes[static_cast<std::size_t>(box.nId - kFirstBoxId)];
        if (checkBox && m_bitTip && checkBox->geometry().contains(pos))
        {
            rect = checkBox->geometry();
            return m_bitTip(box.nRegister, box.nBit);
        }
    }
    for (int r = 0; r < kRegisters; ++r)
    {
        const QLabel* wordLabel = m_apWords[static_cast<std::size_t>(r)];
        if (wordLabel && m_wordTip && wordLabel->geometry().contains(pos))
        {
            rect = wordLabel->geometry();
            return m_wordTip(r);
        }
    }
    return std::string();
}

void CRegisterDlg::Open()
{
    if (m_window.CreateOrFocus([this] { return CreateWindow(); }))
        OnInitDialog();
}

// The window: fixed size, a close box and no buttons; Enter does nothing.
CToolWindow* CRegisterDlg::CreateWindow()
{
    auto* window = new CToolWindow(
        m_pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
        [this] { OnWindowDestroyed(); });
    window->setWindowTitle(QStringLiteral("VX2710 Register Details"));
    QFont font(QStringLiteral("Arial"), 8);
    font.setStyleHint(QFont::SansSerif);
    window->setFont(font);
    const CDialogUnits units(font);

    for (int r = 0; r < kRegisters; ++r)
    {
        // Boxes and words are children of the window, not of this group, so their geometry() is in
        // window coordinates, as TipAt and the marks need. Making the group first keeps it beneath
        // them.
        auto* group = new QGroupBox(QStringLiteral("Register %1").arg(r), window);
        group->setGeometry(units.Rect(kColumnX[r], 7, 59, 160));
        // The text is a placeholder until RefreshRegisters sets the word.
        auto* wordLabel = new QLabel(QStringLiteral("AAAA"), window);
        wordLabel->setObjectName(QString::number(kFirstWordId + r));
        wordLabel->setAlignment(Qt::AlignCenter);
        wordLabel->setGeometry(units.Rect(kColumnX[r] + 18, 20, 22, 8));
        m_apWords[static_cast<std::size_t>(r)] = wordLabel;
    }
    for (const SBitBox& box : BitBoxes())
    {
        auto* checkBox = new QCheckBox(QString::fromStdString(box.strLabel), window);
        checkBox->setObjectName(QString::number(box.nId));
        // As laid out (45 units) the longest labels, "NseRmp0", lose their last
        // letters beside this platform's larger check mark; the box reaches on
        // to the column's inner edge from the same place.
        checkBox->setGeometry(units.Rect(kColumnX[box.nRegister] + 7, kBoxY[15 - box.nBit], kBoxWidth, 10));
        // The click, not the box's new state, asks for the toggle: the
        // result depends only on the cached word.
        QObject::connect(checkBox, &QCheckBox::clicked, window, [this, &box] { OnBitClicked(box); });
        m_apBoxes[static_cast<std::size_t>(box.nId - kFirstBoxId)] = checkBox;
    }

    if (m_command)
        AddUndoKeys(window, m_command);
    // The boxes and words have no tips of their own: they pass the tip
    // events up to the window.
    new CToolTipFilter(window, [this](const QPoint& pos) {
        CToolTipFilter::STip tip;
        tip.strText = QString::fromStdString(TipAt(pos, tip.rect));
        return tip;
    });
    // The last column ends at 341 + 59 = 400 and the groups at 7 + 160 = 167; a margin of 7 gives
    // 407 by 174.
    window->setFixedSize(units.X(407), units.Y(174));
    m_pMarks = new CDifferenceMarks(window);
    // One group of a single rectangle per box. ShowDifferences builds its flags in the same order,
    // so the two loops must stay in step.
    std::vector<std::vector<QRect>> anchors;
    for (const SBitBox& box : BitBoxes())
        anchors.push_back({m_apBoxes[static_cast<std::size_t>(box.nId - kFirstBoxId)]->geometry()});
    m_pMarks->SetAnchors(std::move(anchors));
    // Applies bits that were set while there was no window. It needs m_pMarks, so it comes after
    // the marks are made.
    ShowDifferences();
    return window;
}

void CRegisterDlg::RememberPlace() const
{
    m_window.RememberPlace();
}

bool CRegisterDlg::HasWindow() const
{
    return m_window.HasWindow();
}

void CRegisterDlg::RefreshRegisters()
{
    if (!m_window.HasWindow())
        return;
    for (int r = 0; r < kRegisters; ++r)
    {
        int word = 0;
        m_pProcessor->GetRegister(r, word, 1);
        for (int bit = 15; bit >= 4; --bit)
        {
            // Null when the field table names no field for this bit. setChecked does not emit
            // clicked, so a refresh never toggles a bit.
            QCheckBox* checkBox = m_apBoxes[static_cast<std::size_t>(kBitsPerRegister * r + (15 - bit))];
            if (checkBox)
                checkBox->setChecked(((word >> bit) & 1) != 0);
        }
        // The mask keeps the text to four digits even if the int holds higher bits.
        if (QLabel* wordLabel = m_apWords[static_cast<std::size_t>(r)])
            wordLabel->setText(QString::asprintf("%04x", static_cast<unsigned>(word) & 0xffffu));
    }
}

// The bits are copied, so the caller's array may go after the call. Null clears them and hides the
// marks.
void CRegisterDlg::SetDifferingBits(const SetupWords* pBits)
{
    m_bMarks = pBits != nullptr;
    m_anDifferingBits = pBits ? *pBits : SetupWords{};
    ShowDifferences();
}

void CRegisterDlg::ShowDifferences()
{
    if (!m_pMarks)
        return;
    m_pMarks->setVisible(m_bMarks);
    std::vector<bool> marked;
    // With 0x8000 for register 1, the box of register 1, bit 15 is the only one of that register
    // to be marked.
    for (const SBitBox& box : BitBoxes())
        marked.push_back(((m_anDifferingBits[static_cast<std::size_t>(box.nRegister)] >> box.nBit) & 1) != 0);
    m_pMarks->SetMarked(marked);
}

CDifferenceMarks* CRegisterDlg::DifferenceMarks() const
{
    return m_pMarks;
}

QDialog* CRegisterDlg::Window() const
{
    return m_window.Window();
}

QCheckBox* CRegisterDlg::BitBox(int id) const
{
    // The range is checked before the cast, since a negative offset would become a huge index.
    if (!m_window.HasWindow() || id < kFirstBoxId || id >= kFirstBoxId + kRegisters * kBitsPerRegister)
        return nullptr;
    return m_apBoxes[static_cast<std::size_t>(id - kFirstBoxId)];
}

QLabel* CRegisterDlg::WordLabel(int id) const
{
    if (!m_window.HasWindow() || id < kFirstWordId || id >= kFirstWordId + kRegisters)
        return nullptr;
    return m_apWords[static_cast<std::size_t>(id - kFirstWordId)];
}

void CRegisterDlg::OnInitDialog()
{
    m_pProcessor->RefreshAll();
}

void CRegisterDlg::OnBitClicked(const SBitBox& box)
{
    // Declared before the toggle and alive until the method returns, so the whole toggle falls
    // within the step.
    CUndoStep step(*m_pProcessor);
    m_pProcessor->ToggleBitfield(box.strField, box.nBitInField);
}

// The child widgets go with their window. Null pointers make the other methods skip them until
// CreateWindow fills them again; m_bMarks and the differing bits are kept for that window.
void CRegisterDlg::OnWindowDestroyed()
{
    m_apBoxes.fill(nullptr);
    m_apWords.fill(nullptr);
    m_pMarks = nullptr;
}
