#pragma once

namespace mirun::ui {

// Registers the licences of the libraries the program links or bundles (Qt, libssh and the
// libraries it brings along, Botan, QCoro, utf8proc, nlohmann/json, and what only this
// platform ships), each with its full licence text from assets/licenses. The fonts register
// their own.
void registerLibraryLicenses();

} // namespace mirun::ui
