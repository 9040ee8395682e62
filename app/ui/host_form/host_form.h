#pragma once

// The one form through which a server profile is typed in: as a page to add or edit a saved
// server (optionally with the endpoint locked, to save a running session's server), and as the
// Quick Connect dialog that only returns the Host.

#include "core/models/host.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace mirun::ui {

// Pushes the form as a page; completes with the Host the page was closed with, or none when the
// user left it.
QCoro::Task<std::optional<Host>> editHost(QWidget* context, std::optional<Host> host = std::nullopt,
                                          bool lockEndpoint = false);
// Shows the form as the Quick Connect dialog; completes with the Host (not saved) or none.
QCoro::Task<std::optional<Host>> showQuickConnect(QWidget* context);

} // namespace mirun::ui
