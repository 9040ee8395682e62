#include "ui/host_form/host_form.h"

#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"

namespace mirun::ui {

QCoro::Task<std::optional<Host>> editHost(QWidget* context, std::optional<Host>, bool)
{
    if (Navigator* navigator = Navigator::of(context))
        navigator->push(new PlaceholderPage(QStringLiteral("Add Server"), QStringLiteral("The server form will be here.")));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Host>> showQuickConnect(QWidget*)
{
    co_return std::nullopt;
}

} // namespace mirun::ui
