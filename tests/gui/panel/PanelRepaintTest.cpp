#include "support/ViewFixture.h"

#include "console/DifferenceMarks.h"

#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <map>
#include <set>
#include <sstream>
#include <string>

using testsupport::Pump;

namespace
{
// Records what every widget of the panel (the view and its controls) is
// asked to paint.
class CPanelPaints : public QObject
{
public:
    explicit CPanelPaints(QWidget* pView) : m_pView(pView)
    {
        m_pView->installEventFilter(this);
        for (QWidget* child : m_pView->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    ~CPanelPaints() override
    {
        m_pView->removeEventFilter(this);
        for (QWidget* child : m_pView->findChildren<QWidget*>())
            child->removeEventFilter(this);
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            m_regions[static_cast<QWidget*>(pObject)] += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }

    std::set<QWidget*> Painted() const
    {
        std::set<QWidget*> painted;
        for (const auto& [pWidget, region] : m_regions)
            painted.insert(pWidget);
        return painted;
    }
    // Everything painted, in the view's coordinates: a control that is not
    // opaque is painted with what lies under it.
    QRegion Region() const
    {
        QRegion all;
        for (const auto& [pWidget, region] : m_regions)
            all += region.translated(pWidget->mapTo(m_pView, QPoint(0, 0)));
        return all;
    }
    std::string Names() const
    {
        std::ostringstream names;
        for (const auto& [pWidget, region] : m_regions)
            names << pWidget->objectName().toStdString() << "(" << pWidget->metaObject()->className() << ") ";
        return names.str();
    }
    void Clear() { m_regions.clear(); }

private:
    QWidget* m_pView;
    std::map<QWidget*, QRegion> m_regions;
};

class PanelRepaint : public CViewFixture
{
protected:
    void SetUp() override
    {
        CViewFixture::SetUp();
        Pump();
    }

    // The controls' rectangles with every difference mark's: a changed
    // field may gain or lose its mark in the same refresh.
    QRegion WithMarks(const QRegion& controls) const
    {
        QRegion region = controls;
        const CDifferenceMarks* marks = m_pView->DifferenceMarks();
        for (const std::vector<QRect>& group : marks->Anchors())
        {
            for (const QRect& anchor : group)
                region += marks->MarkRect(anchor).translated(marks->mapTo(m_pView.get(), QPoint(0, 0)));
        }
        return region;
    }
};

TEST_F(PanelRepaint, ARefreshThatChangesNothingPaintsNothing)
{
    CPanelPaints paints(m_pView.get());
    m_pView->PostRefresh(0);
    Pump();
    EXPECT_TRUE(paints.Painted().empty()) << paints.Names();
}

TEST_F(PanelRepaint, ALabelsChangePaintsThatLabelAndItsRegisterWordOnly)
{
    // Each a field of a label, with the label and its register's word label.
    struct SCase
    {
        const char* pszField;
        int nValue;
        int nLabel;
        int nRegisterLabel;
    };
    const SCase cases[] = {
        {"THDet", 1, 1104, 1125},
        {"NErle", 1, 1090, 1126},
        {"Mic", 0, 1111, 1122},
        {"TSAtt", 2, 1097, 1123},
    };
    for (const SCase& c : cases)
    {
        ASSERT_NE(Get(c.pszField), c.nValue) << c.pszField;
        CPanelPaints paints(m_pView.get());
        ASSERT_EQ(Processor().SetBitfield(c.pszField, c.nValue, 1), 0) << c.pszField;
        Pump();
        EXPECT_TRUE(paints.Painted().count(Control(c.nLabel))) << c.pszField << ": " << paints.Names();
        EXPECT_TRUE(paints.Painted().count(Control(c.nRegisterLabel))) << c.pszField << ": " << paints.Names();
        const QRegion labels = QRegion(Control(c.nLabel)->geometry()).united(Control(c.nRegisterLabel)->geometry());
        EXPECT_TRUE(paints.Region().subtracted(WithMarks(labels)).isEmpty()) << c.pszField << ": " << paints.Names();
    }
}

TEST_F(PanelRepaint, AVolumeChangePaintsItsCaptionAndSliderNotThePanel)
{
    // The echo of every "wr" of register 0 changes RVol, its caption, its
    // slider and the register word; the rest of the panel stays as it is.
    CPanelPaints paints(m_pView.get());
    ASSERT_EQ(Processor().SetBitfield("RVol", 9, 1), 0);
    Pump();
    EXPECT_TRUE(paints.Painted().count(Control(1138))) << paints.Names();
    EXPECT_TRUE(paints.Painted().count(Control(1122))) << paints.Names();
    const QRegion changed = QRegion(Control(1113)->geometry()).united(Control(1122)->geometry());
    EXPECT_TRUE(paints.Region().subtracted(WithMarks(changed)).isEmpty()) << paints.Names();
}
}
