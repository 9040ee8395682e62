#pragma once

// The home screen's layout classes: which navigation it shows, how wide its rail is, whether
// the Hosts tab stands in two columns, how tall its header is, and how the two action buttons
// share their row. Pure rules on the window size and the text scale, so they can be checked
// without widgets; a size equal to a threshold counts as reaching it.

#include <QtGlobal>

namespace mirun::ui {

struct HomeLayout {
    static constexpr int wideWidth = 740;
    static constexpr int extendedRailWidth = 950;
    static constexpr int twoColumnWidth = 1120;
    static constexpr int compactHeaderHeight = 450;
    static constexpr int contentMaxWidth = 1160;
    static constexpr int railMinWidth = 68;
    static constexpr int extendedRailMinWidth = 182;
    static constexpr int columnGap = 24;

    // Navigation rail at the left (and Ctrl+N) instead of the bottom navigation bar.
    bool wide = false;
    // Rail with labels beside the icons and the brand lockup at its head.
    bool extendedRail = false;
    // "Active sessions" and "Saved servers" side by side on the Hosts tab.
    bool twoColumns = false;
    // Smaller title and tighter header padding.
    bool compactHeader = false;
    // The brand row above the title (neither wide nor compact).
    bool brandRow = false;

    // `keyboardShown`: an on-screen keyboard covers part of the window.
    static HomeLayout classify(int width, int height, bool keyboardShown = false);

    bool operator==(const HomeLayout&) const = default;
};

// Where the "Quick Connect" and "Add Server" buttons go in a row of the given width.
struct ActionRowLayout {
    static constexpr int minimumRowWidth = 310;
    static constexpr qreal maximumRowTextScale = 1.25;
    static constexpr int wideQuickWidth = 205;
    static constexpr int wideAddWidth = 150;
    static constexpr int wideGap = 12;
    static constexpr int sharedGap = 10;
    static constexpr int stackedGap = 8;

    // Full-width, Quick Connect above Add Server.
    bool stacked = false;
    int quickWidth = 0;
    int addWidth = 0;
    int gap = 0;

    static ActionRowLayout arrange(int availableWidth, qreal textScale, bool wide);

    bool operator==(const ActionRowLayout&) const = default;
};

} // namespace mirun::ui
