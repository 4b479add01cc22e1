#include "views/CSetView.h"

namespace lmx {

CSetView::CSetView(CLumarexDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc) {}

} // namespace lmx
