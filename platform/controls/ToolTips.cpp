/*
 * Provides tooltip behaviour on top of the hint window. Tool records arrive in TTM messages and
 * are kept in FTools, each identified by its owner window and id. FShown holds the index of the
 * tool whose hint is showing, or -1. A popup picks the tool under the cursor, or the first tool if
 * none is under it, and shows its text below the pointer. Deleting or updating tools keeps FShown
 * pointing at the same tool.
 */
#include "platform/controls/ToolTips.h"

#include "platform/win/Input.h"

namespace dcs {

namespace {
constexpr int kCursorHeight = 20;  // below the pointer, at 96 DPI
}

std::vector<TOOLINFO>::iterator TToolTipWindow::FindTool(const TOOLINFO& Tool)
{
    return std::find_if(FTools.begin(), FTools.end(),
                        [&](const TOOLINFO& t) { return t.hwnd == Tool.hwnd && t.uId == Tool.uId; });
}

TRect TToolTipWindow::ToolRect(const TOOLINFO& Tool)
{
    // With TTF_IDISHWND, the id is itself a window and the tool covers its whole client area.
    // Otherwise the rectangle is in the owner's client coordinates. Either way it is moved to
    // screen coordinates by the client origin.
    HWND w = (Tool.uFlags & TTF_IDISHWND) ? HWND(Tool.uId) : Tool.hwnd;
    TRect r;
    if (Tool.uFlags & TTF_IDISHWND)
        GetClientRect(w, r);
    else
        r = Tool.rect;
    TPoint o = dcs::ClientToScreen(w, {0, 0});
    return r.Offset(o.X, o.Y);
}

void TToolTipWindow::ShowTool(const TOOLINFO& Tool, TPoint At)
{
    // The index comes from the record's address, so Tool must be an element of FTools.
    FShown = int(&Tool - FTools.data());
    TRect r = CalcHintRect(0, Tool.lpszText, nullptr);
    ActivateHint(r.Offset(At.X, At.Y), Tool.lpszText);
}

void TToolTipWindow::WndProc(TMessage& M)
{
    auto* info = reinterpret_cast<const TOOLINFO*>(M.LParam);
    switch (M.Msg) {
    case TTM_ADDTOOL:
        if (!info || FindTool(*info) != FTools.end())
            return;
        FTools.push_back(*info);
        M.Result = 1;
        return;
    case TTM_DELTOOL: {
        auto it = info ? FindTool(*info) : FTools.end();
        if (it == FTools.end())
            return;
        int index = int(it - FTools.begin());
        // Deleting the shown tool hides its hint. Deleting an earlier tool shifts FShown down by
        // one, so it still names the same tool after the erase.
        if (index == FShown) {
            ReleaseHandle();
            FShown = -1;
        } else if (index < FShown) {
            --FShown;
        }
        FTools.erase(it);
        return;
    }
    case TTM_GETTOOLCOUNT: M.Result = LRESULT(FTools.size()); return;
    case TTM_UPDATETIPTEXT: {
        auto it = info ? FindTool(*info) : FTools.end();
        if (it == FTools.end())
            return;
        it->lpszText = info->lpszText;
        M.Result = 1;
        // If the updated tool's hint is showing, it is redrawn where it is, or hidden when the new
        // text is empty.
        if (Visible() && int(it - FTools.begin()) == FShown) {
            if (it->lpszText.empty()) {
                ReleaseHandle();
                return;
            }
            ShowTool(*it, {Left(), Top()});
        }
        return;
    }
    case TTM_POPUP: {
        if (FTools.empty())
            return;
        TPoint cursor = GetCursorPos();
        const TOOLINFO* tool = &FTools.front();
        for (const auto& t : FTools)
            if (ToolRect(t).Contains(cursor)) {
                tool = &t;
                break;
            }
        if (!tool->lpszText.empty())
            ShowTool(*tool, {cursor.X, cursor.Y + ScaleToScreen(kCursorHeight)});
        return;
    }
    case TTM_POP: ReleaseHandle(); return;
    default: THintWindow::WndProc(M);
    }
}

}  // namespace dcs
