#pragma once

#include <functional>

class QWidget;

namespace lmx {

class CLumarexDoc;
class CSetView;
struct ViewServices;

// Creates the two panes of a set window: the preliminary one (column 0) and the final one
// (column 1). Tests may hand in panes of their own.
struct PaneFactory
{
    std::function<CSetView*(CLumarexDoc&, QWidget*)> preliminary;
    std::function<CSetView*(CLumarexDoc&, QWidget*)> final;

    // The program's panes over the program-wide view services.
    static PaneFactory standard(ViewServices& services);
};

} // namespace lmx
