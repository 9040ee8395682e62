/*
 * Builds the frame of a home page: a header with a brand row and a title row above a scroll area
 * for the page's content. The constructor assembles the widgets once, and applyLayout() later
 * changes only visibility, fonts and margins, so the content and its scroll position are not
 * rebuilt when the window changes class. Header and content both pass through centred(), which
 * gives them the same width limit.
 */
#include "ui/home/home_page_frame.h"

#include "ui/appearance/app_theme.h"
#include "ui/brand_art/brand_art.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

constexpr int symbolWidth = 27;
constexpr int wordmarkWidth = 53;
constexpr int lockupWidth = 98;

// Centres `column` at the top of a row and keeps it within the content width.
QWidget* centred(QWidget* column)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(0);
    column->setMaximumWidth(HomeLayout::contentMaxWidth);
    // The column takes the whole row up to its maximum of 1160; in a row of 1360 the remaining 200
    // goes to the two stretches, 100 on each side.
    layout->addWidget(column, 1);
    layout->addStretch(0);
    return row;
}

QWidget* makeBrandRow(HomePageFrame::Brand brand)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("brandRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (brand == HomePageFrame::Brand::symbolAndWordmark) {
        // One image for screen readers: the two parts read as the name once.
        row->setAccessibleName(QStringLiteral("Mirun"));
        layout->addWidget(new BrandArt(BrandPart::symbol, symbolWidth), 0, Qt::AlignVCenter);
        layout->addWidget(new BrandArt(BrandPart::wordmark, wordmarkWidth), 0, Qt::AlignVCenter);
    } else {
        layout->addWidget(new Brand(lockupWidth), 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

// Members are initialised in the order of their declaration, so m_header and m_contentWidget have
// to be declared before the layouts constructed on them.
HomePageFrame::HomePageFrame(const QString& title, Brand brand, QWidget* parent)
    : QWidget(parent)
    , m_header(new QWidget)
    , m_headerColumn(new QVBoxLayout(m_header))
    , m_brandRow(makeBrandRow(brand))
    , m_title(new QLabel(title))
    , m_titleRow(new QHBoxLayout)
    , m_scroll(new QScrollArea)
    , m_contentWidget(new QWidget)
    , m_content(new QVBoxLayout(m_contentWidget))
{
    m_title->setObjectName(QStringLiteral("homeTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAccessibleName(title);
    m_headerColumn->setSpacing(14);
    m_headerColumn->addWidget(m_brandRow);
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->setSpacing(8);
    // The stretch gives the title all the spare width, which pushes widgets from addHeaderAction()
    // to the right end of the row.
    m_titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_headerColumn->addLayout(m_titleRow);

    m_content->setContentsMargins(0, 4, 0, 28);
    m_content->setSpacing(0);
    auto* scrolled = centred(m_contentWidget);
    scrolled->setObjectName(QStringLiteral("homeContent"));
    m_scroll->setWidget(scrolled);
    // The content follows the width of the viewport, so it can do without a horizontal scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The page's controls take Tab; the area itself would be a stop that shows nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // QScrollArea::setWidget() turns automatic background filling on for its widget, so this has
    // to come after that call.
    scrolled->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(centred(m_header));
    column->addWidget(m_scroll, 1);
    // A default HomeLayout has every flag false: narrow margins, the large title and no brand row,
    // until the page is given a real layout.
    applyLayout(HomeLayout{});
}

// The compact header overrides the wide one for the vertical padding, but the side margin depends
// on width alone: wide and compact gives 32 at the sides and 10 on top, wide alone 32 and 30.
void HomePageFrame::applyLayout(const HomeLayout& layout)
{
    const int side = layout.wide ? 32 : 16;
    m_brandRow->setVisible(layout.brandRow);
    m_title->setFont(
        AppTheme::uiFont(layout.compactHeader ? compactTitleSize : titleSize, QFont::Bold));
    m_headerColumn->setContentsMargins(side, layout.compactHeader ? 10 : (layout.wide ? 30 : 20),
                                       side, layout.compactHeader ? 8 : 16);
    m_headerColumn->setSpacing(layout.compactHeader ? 6 : 14);
    m_content->setContentsMargins(side, 4, side, 28);
}

void HomePageFrame::addHeaderAction(QWidget* action)
{
    m_titleRow->addWidget(action, 0, Qt::AlignVCenter);
}

int HomePageFrame::contentWidth() const
{
    const QMargins margins = m_content->contentsMargins();
    // Uses the margins that applyLayout() set last: a wide page at the full 1160 has 1160 - 32 -
    // 32 = 1096 left. The width is current only once the layout has been carried out.
    return m_contentWidget->width() - margins.left() - margins.right();
}

} // namespace mirun::ui
