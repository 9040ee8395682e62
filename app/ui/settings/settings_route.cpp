#include "ui/settings/settings_route.h"

#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"
#include "ui/connection_guide/page_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {

AppBarPage* _page(QWidget* context, const QString& title, QWidget* body)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete body;
        return nullptr;
    }
    auto* page = new AppBarPage(title);
    page->setObjectName(QStringLiteral("settingsRoute"));
    QScrollArea* scroll = centredScrollColumn(body, settingsColumnWidth, QMargins(20, 8, 20, 24));
    scroll->setObjectName(QStringLiteral("settingsRouteScroll"));
    page->body()->addWidget(scroll, 1);
    navigator->push(page);
    return page;
}

} // namespace mirun::ui
