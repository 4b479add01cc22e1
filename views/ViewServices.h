#pragma once

#include "setops/DragRecord.h"

namespace lmx {

class IDesktopShell;
class ThumbnailSource;

// The drag of a preliminary picture towards a final pane, of any window.
struct DragState
{
    bool inProgress = false;
    // What a drop adds: filled from the preliminary entry when the drag starts.
    DragRecord* record = &DragRecord::instance();
};

// What the panes of every window share: one instance per program, created by the application
// before the first window and outliving every pane.
struct ViewServices
{
    ThumbnailSource* thumbnails = nullptr;
    // Opening pictures with their associated program; null: the command reports failure.
    IDesktopShell* desktop = nullptr;
    DragState drag;
    // The preliminary pane's current index, kept in step at every click and key move there.
    qsizetype lastClickedIndex = 0;
};

} // namespace lmx
