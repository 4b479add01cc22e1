/*
 * Runs the two print settings dialogs over the settings of a set. Each handler copies the current
 * values into a request, shows it, and writes the values back only when the dialog is accepted;
 * settingsChanged() then repaints and marks the set modified. A cancelled dialog leaves the
 * settings untouched.
 */
#include "document/PrintSettingsCommands.h"

#include "document/CLumarexDoc.h"
#include "document/CommandIds.h"
#include "document/PrintSettingsRequest.h"

#include <algorithm>

namespace lmx {
namespace {

IntSetting printSetting(int i)
{
    // Relies on giPrint1..giPrint8 being declared one after the other: 2 gives giPrint3.
    return static_cast<IntSetting>(int(IntSetting::giPrint1) + i);
}

IntSetting advSetting(int i)
{
    return static_cast<IntSetting>(int(IntSetting::giPrAdv1) + i);
}

void settingsChanged(CLumarexDoc& doc)
{
    doc.ui().requestRedraw(Redraw::AllViews);
    doc.SetModifiedFlag(true);
}

} // namespace

int PrintLayoutRequest::adjustedDistance(int distance, int step, int field, bool on)
{
    const int times = field == FieldUser10 ? 3 : 1;
    // With distance 36 and step 12, switching FieldUser10 on gives 48, 60, 72. The limit makes a
    // click not always reversible: 160 goes up to 165, and switching the same field off again
    // gives 153.
    for (int i = 0; i < times; ++i)
        distance = std::clamp(distance + (on ? step : -step), 10, 165);
    return distance;
}

bool OnPrintLayout(CLumarexDoc& doc)
{
    SetSettings& s = doc.settings();
    PrintLayoutRequest request;
    for (int f = 0; f < kFieldCount; ++f) {
        request.fieldNames.append(s.fieldName(f));
        request.printField[f] = s.get(printField(f));
    }
    for (int i = 0; i < 8; ++i)
        request.print[i] = s.get(printSetting(i));
    request.distance = s.get(IntSetting::giPrAdv12);
    request.step = s.get(IntSetting::giPrAdv5);
    if (!doc.ui().runDialog(request))
        return false;
    for (int f = 0; f < kFieldCount; ++f)
        s.set(printField(f), request.printField[f]);
    for (int i = 0; i < 8; ++i)
        s.set(printSetting(i), request.print[i]);
    // With the text to the right of the pictures the lines need no room below them.
    if (s.get(IntSetting::giPrAdv6) == 0)
        s.set(IntSetting::giPrAdv12, request.distance);
    settingsChanged(doc);
    return true;
}

bool OnAdvancedPrintSettings(CLumarexDoc& doc)
{
    SetSettings& s = doc.settings();
    AdvancedPrintRequest request;
    for (int i = 0; i < 14; ++i)
        request.adv[i] = s.get(advSetting(i));
    request.header = s.get(StrSetting::gsPrAdv1);
    request.footer = s.get(StrSetting::gsPrAdv2);
    if (!doc.ui().runDialog(request))
        return false;
    // Index 11 is giPrAdv12, the distance that OnPrintLayout() also edits; here it is written
    // whatever giPrAdv6 holds.
    for (int i = 0; i < 14; ++i)
        s.set(advSetting(i), request.adv[i]);
    s.set(StrSetting::gsPrAdv1, request.header);
    s.set(StrSetting::gsPrAdv2, request.footer);
    settingsChanged(doc);
    return true;
}

bool handlePrintSettingsCommand(CLumarexDoc& doc, int command)
{
    switch (command) {
    case cmd::PrintLayout:
        OnPrintLayout(doc);
        // True after a cancel as well: the result tells whether the command belongs here, not how
        // the dialog ended.
        return true;
    case cmd::AdvancedPrintSettings:
        OnAdvancedPrintSettings(doc);
        return true;
    default:
        return false;
    }
}

} // namespace lmx
