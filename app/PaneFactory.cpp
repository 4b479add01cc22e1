/*
 * Supplies the standard creators for both panes; the lambdas keep services by reference, so it
 * must outlive the factory and its copies.
 */
#include "app/PaneFactory.h"

#include "views/CLumarexView.h"
#include "views/CPredvView.h"

namespace lmx {

PaneFactory PaneFactory::standard(ViewServices& services)
{
    PaneFactory f;
    f.preliminary = [&services](CLumarexDoc& doc, QWidget* parent) -> CSetView* {
        return new CPredvView(doc, services, parent);
    };
    f.final = [&services](CLumarexDoc& doc, QWidget* parent) -> CSetView* {
        return new CLumarexView(doc, services, parent);
    };
    return f;
}

} // namespace lmx
