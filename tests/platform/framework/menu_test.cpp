// CMenu: building menus, item state, strings, submenus and the handle map.
#include <framework/Menu.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Popup: 0 "&Open" (100), 1 separator, 2 "&Recent" submenu {"One" 201, "Two" 202}, 3 "E&xit" (102).
void BuildFileMenu(CMenu& menu)
{
    // A failed ASSERT_ in this void helper leaves only the helper; the calling test goes on with
    // whatever was built so far.
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 100, L"&Open"));
    ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    CMenu recent;
    ASSERT_TRUE(recent.CreatePopupMenu());
    recent.AppendMenu(MF_STRING, 201, L"One");
    recent.AppendMenu(MF_STRING, 202, L"Two");
    // Detach hands the popup's handle over to the parent menu. Without it the destructor of recent
    // would destroy the submenu at the end of this function.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, (UINT_PTR)recent.Detach(), L"&Recent"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 102, L"E&xit"));
}

// Strings in a menu template are UTF-16 words closed by a zero word, so the terminator is pushed
// as well: "&File" takes six words.
void AppendText(std::vector<WORD>& words, const wchar_t* text)
{
    for (; *text; text++)
        words.push_back(*text);
    words.push_back(0);
}
} // namespace

TEST(CMenuTest, StructureIdsAndStrings)
{
    CMenu menu;
    BuildFileMenu(menu);
    EXPECT_EQ(4u, menu.GetMenuItemCount());
    EXPECT_EQ(100u, menu.GetMenuItemID(0));
    EXPECT_EQ(0u, menu.GetMenuItemID(1));          // separator
    EXPECT_EQ((UINT)-1, menu.GetMenuItemID(2));    // submenu
    EXPECT_EQ(102u, menu.GetMenuItemID(3));

    CString text;
    // The count includes the ampersand but not the terminator, so "&Open" gives 5.
    EXPECT_EQ(5, menu.GetMenuString(100, text, MF_BYCOMMAND));
    EXPECT_STREQ(L"&Open", (LPCTSTR)text);
    EXPECT_EQ(7, menu.GetMenuString(2, text, MF_BYPOSITION));
    EXPECT_STREQ(L"&Recent", (LPCTSTR)text);
    // text still holds "&Recent" here, so the next check shows that a failed lookup empties the
    // string.
    EXPECT_EQ(0, menu.GetMenuString(999, text, MF_BYCOMMAND));
    EXPECT_TRUE(text.IsEmpty());
    TCHAR buffer[4];
    // Four characters of room hold three of the text and the terminator.
    EXPECT_EQ(3, menu.GetMenuString(102, buffer, 4, MF_BYCOMMAND));  // cut to the buffer
    EXPECT_STREQ(L"E&x", buffer);

    // Long texts are read whole.
    CString longText;
    // 40 rounds of ten digits make the 400 characters expected below.
    for (int i = 0; i < 40; i++)
        longText += L"0123456789";
    // The item is found by its old id 102 and gets 103 at the same time, so later lookups by
    // command must use 103.
    ASSERT_TRUE(menu.ModifyMenu(102, MF_BYCOMMAND | MF_STRING, 103, longText));
    EXPECT_EQ(103u, menu.GetMenuItemID(3));
    EXPECT_EQ(400, menu.GetMenuString(103, text, MF_BYCOMMAND));
    EXPECT_EQ(longText, text);

    // Submenus come back as temporary objects that leave the menu alive at clean-up.
    CMenu* pSub = menu.GetSubMenu(2);
    ASSERT_NE(nullptr, pSub);
    EXPECT_EQ(::GetSubMenu(menu.m_hMenu, 2), pSub->m_hMenu);
    EXPECT_EQ(pSub, menu.GetSubMenu(2));
    EXPECT_EQ(2u, pSub->GetMenuItemCount());
    EXPECT_EQ(202u, pSub->GetMenuItemID(1));
    EXPECT_EQ(nullptr, menu.GetSubMenu(0));
    // The raw handle is kept because pSub is a temporary object and must not be used once the
    // temporary maps are cleared.
    HMENU hSub = pSub->m_hMenu;
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsMenu(hSub));
    EXPECT_EQ(hSub, menu.GetSubMenu(2)->m_hMenu);

    // Insert by position; remove keeps a submenu alive, delete destroys it.
    ASSERT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 99, L"&New"));
    EXPECT_EQ(99u, menu.GetMenuItemID(0));
    EXPECT_EQ(100u, menu.GetMenuItemID(1));
    ASSERT_TRUE(menu.RemoveMenu(3, MF_BYPOSITION));
    EXPECT_TRUE(::IsMenu(hSub));
    // The removed submenu belongs to no menu, so it is put back at its old place for DeleteMenu to
    // destroy it together with its item.
    ASSERT_TRUE(menu.InsertMenu(3, MF_BYPOSITION | MF_POPUP, (UINT_PTR)hSub, L"&Recent"));
    ASSERT_TRUE(menu.DeleteMenu(3, MF_BYPOSITION));
    EXPECT_FALSE(::IsMenu(hSub));
    EXPECT_EQ(4u, menu.GetMenuItemCount());
    // Five items less the deleted one leave four, and the former Exit item moves up from position
    // 4 to 3.
    EXPECT_EQ(103u, menu.GetMenuItemID(3));
}

TEST(CMenuTest, EnableCheckRadioAndDefault)
{
    CMenu menu;
    BuildFileMenu(menu);

    // Enable and check answer the previous state, or -1 for a missing item.
    EXPECT_EQ((UINT)MF_ENABLED, menu.EnableMenuItem(100, MF_BYCOMMAND | MF_GRAYED));
    // The answer is the grayed state set by the call before, while the item becomes enabled again.
    EXPECT_EQ((UINT)MF_GRAYED, menu.EnableMenuItem(100, MF_BYCOMMAND | MF_ENABLED));
    // Item 100 stays disabled from here on, which matters for the default item queries below.
    menu.EnableMenuItem(100, MF_BYCOMMAND | MF_DISABLED);
    EXPECT_TRUE(menu.GetMenuState(100, MF_BYCOMMAND) & MF_DISABLED);
    EXPECT_EQ((UINT)-1, menu.EnableMenuItem(999, MF_BYCOMMAND | MF_GRAYED));
    EXPECT_EQ((UINT)-1, menu.GetMenuState(999, MF_BYCOMMAND));

    EXPECT_EQ((UINT)MF_UNCHECKED, menu.CheckMenuItem(102, MF_BYCOMMAND | MF_CHECKED));
    EXPECT_TRUE(menu.GetMenuState(102, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((UINT)MF_CHECKED, menu.CheckMenuItem(102, MF_BYCOMMAND | MF_UNCHECKED));
    EXPECT_FALSE(menu.GetMenuState(102, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ((UINT)-1, menu.CheckMenuItem(999, MF_BYCOMMAND | MF_CHECKED));

    // A submenu's state carries its item count in the high byte.
    EXPECT_TRUE(menu.GetMenuState(2, MF_BYPOSITION) & MF_POPUP);
    EXPECT_EQ(2u, menu.GetMenuState(2, MF_BYPOSITION) >> 8);

    CMenu* pSub = menu.GetSubMenu(2);
    // Within the range 201 to 202 this checks 202, clears the other item and gives the checked one
    // the radio mark type, which is read back through the item info.
    ASSERT_TRUE(pSub->CheckMenuRadioItem(201, 202, 202, MF_BYCOMMAND));
    EXPECT_TRUE(pSub->GetMenuState(202, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(pSub->GetMenuState(201, MF_BYCOMMAND) & MF_CHECKED);
    MENUITEMINFO mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    ASSERT_TRUE(pSub->GetMenuItemInfo(202, &mii));
    EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);

    EXPECT_EQ((UINT)-1, menu.GetDefaultItem(0));
    ASSERT_TRUE(menu.SetDefaultItem(100));
    // Item 100 was disabled above, so the flag is needed for the query to report it as the
    // default. The next query asks by position and gets 0.
    EXPECT_EQ(100u, menu.GetDefaultItem(GMDI_USEDISABLED));
    EXPECT_EQ(0u, menu.GetDefaultItem(GMDI_USEDISABLED, TRUE));

    // Item info: change the text of an item by position.
    MENUITEMINFO set = {};
    set.cbSize = sizeof(set);
    set.fMask = MIIM_STRING;
    // dwTypeData points to non-const characters, so the text is put in an array instead of passing
    // the literal.
    wchar_t szNew[] = L"&Quit";
    set.dwTypeData = szNew;
    // TRUE makes 3 a position. The mask covers only the string, so the item keeps id 102 and can
    // be found by it afterwards.
    ASSERT_TRUE(menu.SetMenuItemInfo(3, &set, TRUE));
    CString text;
    menu.GetMenuString(102, text, MF_BYCOMMAND);
    EXPECT_STREQ(L"&Quit", (LPCTSTR)text);

    // Bitmap items and check-mark bitmaps.
    CBitmap bmp;
    bmp.CreateBitmap(8, 8, 1, 1, nullptr);
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 300, &bmp));
    mii.fMask = MIIM_BITMAP | MIIM_FTYPE;
    // mii was filled by an earlier query, so both fields are reset to keep old values from
    // satisfying the check below.
    mii.fType = 0;
    mii.hbmpItem = nullptr;
    ASSERT_TRUE(menu.GetMenuItemInfo(300, &mii));
    // A bitmap item may be reported by its type flag or by its bitmap handle, and either is
    // accepted.
    EXPECT_TRUE(mii.fType & MFT_BITMAP || mii.hbmpItem == (HBITMAP)bmp.m_hObject);
    EXPECT_TRUE(menu.SetMenuItemBitmaps(100, MF_BYCOMMAND, &bmp, &bmp));
    mii.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(menu.GetMenuItemInfo(100, &mii));
    EXPECT_EQ((HBITMAP)bmp.m_hObject, mii.hbmpChecked);
    // bmp is declared after menu and so is destroyed first. Both uses of it are taken out of the
    // menu before that happens.
    menu.DeleteMenu(300, MF_BYCOMMAND);
    menu.SetMenuItemBitmaps(100, MF_BYCOMMAND, nullptr, nullptr);
}

TEST(CMenuTest, OwnershipHandleMapAndNullSafety)
{
    CMenu* volatile pNull = nullptr;
    EXPECT_EQ(nullptr, pNull->GetSafeHmenu());
    EXPECT_EQ(nullptr, (HMENU)*pNull);

    // Declared outside the block so that the handle's value can still be tested after its owner is
    // gone.
    HMENU hMenu;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreateMenu());
        hMenu = menu.m_hMenu;
        EXPECT_EQ(&menu, CMenu::FromHandle(hMenu));
    }
    EXPECT_FALSE(::IsMenu(hMenu));  // the owner destroyed it

    HMENU hForeign = ::CreatePopupMenu();
    CMenu* pTemp = CMenu::FromHandle(hForeign);
    ASSERT_NE(nullptr, pTemp);
    // The temporary object made by FromHandle doesn't count as permanent; only an attached or
    // created menu is found here.
    EXPECT_EQ(nullptr, CMenu::FromHandlePermanent(hForeign));
    EXPECT_EQ(hForeign, pTemp->GetSafeHmenu());
    EXPECT_EQ(pTemp, CMenu::FromHandle(hForeign));
    EXPECT_EQ(nullptr, CMenu::FromHandle(nullptr));
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsMenu(hForeign));

    CMenu owner;
    // Attaching makes owner the permanent object for the handle, so both lookups now return owner
    // itself.
    ASSERT_TRUE(owner.Attach(hForeign));
    EXPECT_EQ(&owner, CMenu::FromHandle(hForeign));
    EXPECT_EQ(&owner, CMenu::FromHandlePermanent(hForeign));
    // The mask limits the call to the last field, dwMenuData, so the zeros before it change
    // nothing in the menu.
    MENUINFO mi = {sizeof(mi), MIM_MENUDATA, 0, 0, nullptr, 0, 77};
    EXPECT_TRUE(owner.SetMenuInfo(&mi));
    MENUINFO read = {sizeof(read), MIM_MENUDATA};
    EXPECT_TRUE(owner.GetMenuInfo(&read));
    EXPECT_EQ(77u, read.dwMenuData);
    EXPECT_EQ(hForeign, owner.Detach());
    EXPECT_TRUE(::IsMenu(hForeign));
    // Attached again so that DestroyMenu has a handle to work on; the second DestroyMenu below
    // finds none and fails.
    owner.Attach(hForeign);
    EXPECT_TRUE(owner.DestroyMenu());
    EXPECT_FALSE(::IsMenu(hForeign));
    EXPECT_FALSE(owner.DestroyMenu());

    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(54321));
    EXPECT_EQ(nullptr, missing.m_hMenu);
}

TEST(CMenuTest, LoadMenuIndirectFromTemplate)
{
    // Menu bar: popup "&File" {"&Open" 100, "E&xit" 101}, then "&Help" 200.
    std::vector<WORD> words = {0, 0};
    // A popup entry has no id word: its flags are followed directly by the text, then by its own
    // items. Ordinary items have flags, id and text.
    words.push_back(MF_POPUP);
    AppendText(words, L"&File");
    words.push_back(0);
    words.push_back(100);
    AppendText(words, L"&Open");
    // MF_END marks the last item of a level. Here it closes the File popup, so the next entry
    // belongs to the menu bar again, and the second MF_END closes the bar.
    words.push_back(MF_END);
    words.push_back(101);
    AppendText(words, L"E&xit");
    words.push_back(MF_END);
    words.push_back(200);
    AppendText(words, L"&Help");

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenuIndirect(words.data()));
    ASSERT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_EQ(200u, menu.GetMenuItemID(1));
    CMenu* pFile = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(2u, pFile->GetMenuItemCount());
    EXPECT_EQ(101u, pFile->GetMenuItemID(1));
    CString text;
    pFile->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(L"&Open", (LPCTSTR)text);
}

TEST(CMenuTest, TrackPopupMenuReturnsTheChosenCommand)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.lpszClassName = L"MenuTestOwner";
    ::RegisterClass(&wc);
    // Shown without activation: destroying an active window costs seconds under Wine.
    HWND hOwner = ::CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"MenuTestOwner", L"", WS_POPUP, 0, 0, 50,
                                   50, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, hOwner);
    ::ShowWindow(hOwner, SW_SHOWNOACTIVATE);
    CWnd owner;
    // The window was made by a direct system call, and TrackPopupMenu takes a CWnd, so the handle
    // is attached to one.
    owner.Attach(hOwner);

    CMenu menu;
    BuildFileMenu(menu);
    // The menu's own loop reads the thread's keys: three downs walk Open, Recent (the separator
    // is skipped) and Exit; Enter picks Exit.
    for (int i = 0; i < 3; i++)
        ::PostMessage(hOwner, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessage(hOwner, WM_KEYDOWN, VK_RETURN, 0);
    // The call returns only when the menu closes, so the keys have to be queued beforehand.
    // TPM_RETURNCMD makes the result the chosen id instead of a success flag.
    BOOL nCmd = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, 10, 10, &owner);
    EXPECT_EQ(102, nCmd);

    // Escape cancels: 0.
    ::PostMessage(hOwner, WM_KEYDOWN, VK_ESCAPE, 0);
    // The rectangle is an area in screen coordinates that the menu should not cover; the point 10,
    // 10 lies outside it.
    TPMPARAMS tpm = {sizeof(tpm), {0, 0, 5, 5}};
    EXPECT_EQ(0, menu.TrackPopupMenuEx(TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, &owner, &tpm));

    // The handle is released first, so that owner no longer holds the window when the system call
    // destroys it.
    owner.Detach();
    ::DestroyWindow(hOwner);
}
