#include "ui/host_form/host_form_page.h"

#include "ui/common/navigator.h"
#include "ui/connection_guide/page_column.h"
#include "ui/host_form/host_form.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString addTitle = QStringLiteral("Add Server");
const QString editTitle = QStringLiteral("Server profile");

} // namespace

HostFormPage::HostFormPage(std::optional<Host> host, bool lockEndpoint, Workspace* workspace, QWidget* parent)
    : AppBarPage(host ? editTitle : addTitle, parent),
      m_form(new HostForm(std::move(host), {.quickConnect = false, .lockEndpoint = lockEndpoint}, workspace))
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
