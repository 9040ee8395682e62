#include "ui/host_form/host_form_page.h"

#include "ui/common/navigator.h"
#include "ui/connection_guide/page_column.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString addTitle = QStringLiteral("Add Server");
const QString editTitle = QStringLiteral("Server profile");

} // namespace

HostFormPage::HostFormPage(std::optional<Host> host, bool lockEndpoint, Workspace* workspace,
                           QWidget* parent)
    : AppBarPage(host ? editTitle : addTitle, parent)
    , m_form(new HostForm(std::move(host), {.quickConnect = false, .lockEndpoint = lockEndpoint},
                          workspace))
{
    setObjectName(QStringLiteral("hostFormPage"));
    QScrollArea* scroll = centredScrollColumn(m_form, maximumColumnWidth, QMargins(24, 8, 24, 24));
    scroll->setObjectName(QStringLiteral("hostFormScroll"));
    body()->addWidget(scroll, 1);

    connect(m_form, &HostForm::submitted, this, &HostFormPage::close);
}

HostFormPage::~HostFormPage()
{
    // Leaving the page any other way than by saving answers none.
    m_closed.complete(std::nullopt);
}

void HostFormPage::showEvent(QShowEvent* event)
{
    AppBarPage::showEvent(event);
    if (m_focusGiven)
        return;
    m_focusGiven = true;
    // The navigator hands the keys to the page's focus widget; without this it would be the
    // back button, and what the user types at once would go nowhere. A locked endpoint starts
    // at the name instead.
    FormField* first = m_form->addressField();
    if (first->input()->isReadOnly() && m_form->labelField())
        first = m_form->labelField();
    first->input()->setFocus(Qt::OtherFocusReason);
}

void HostFormPage::close(const Host& host)
{
    m_closed.complete(host);
    Navigator* navigator = Navigator::of(this);
    if (navigator && navigator->currentPage() == this)
        navigator->pop();
    else
        deleteLater();
}

} // namespace mirun::ui
