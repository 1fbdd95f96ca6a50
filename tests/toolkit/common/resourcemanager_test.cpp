// The resource manager: where each kind of resource is loaded from (toolkit module first, then the
// application), the language table and the language of a resource module, conversions with the
// language's code page and the resource-handle scope.
//
// A small resource library is built for the toolkit-module cases: a copy of a system DLL whose resources
// are replaced (UpdateResource) by a Russian string block, menu, bitmap, toolbar, dialog, HTML pages, icon and
// cursor, then loaded as a data file.
#include <gtest/gtest.h>

#include "common/QKVResourceManager.h"
#include "QKVResource.h"

#include <framework/ModuleState.h>
#include <framework/ToolBar.h>
#include <framework/WinApp.h>

#include <string>
#include <vector>

namespace
{
// Works out to (1 << 10) | 0x19 = 1049. The probe library stores its resources under this
// language, which is why LanguageOfTheToolkitModule and OwnedResourceLibrary expect 1049.
const WORD LANG_RU = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);   // 1049

const UINT IDM_PROBE = 100;
const UINT IDB_PROBE = 200;   // also a toolbar whose images are that bitmap
const UINT ID_PROBE_TOOL_A = 301;
const UINT ID_PROBE_TOOL_B = 302;
const UINT IDD_PROBE = 300;
const UINT IDH_PROBE = 400;
const UINT IDH_PROBE_UTF8 = 401;
const UINT IDH_PROBE_UTF16 = 402;
const UINT IDI_PROBE = 500;
const UINT IDC_PROBE = 600;
// Must share a string block with 9909, because one StringBlock call builds both: 9909 = 16 * 619 +
// 5 and 9912 = 16 * 619 + 8. The ids 9910, 9911 and 9913 fall into the same block and stay empty
// there.
const UINT IDS_MODULE_ONLY = 9912;          // in the library only
// Has to be a multiple of 16 so that it is entry 0 of its block: 9936 = 16 * 621. The ids 9937 to
// 9951 then lie past the end of the data.
const UINT IDS_SHORT_BLOCK_FIRST = 9936;    // a block that ends after its first entry
// Also entry 0 of a block of its own (9952 = 16 * 622), so the bad length is the first word a
// reader meets.
const UINT IDS_OVERLONG = 9952;             // an entry that claims more characters than its block has

const wchar_t szOrangeRu[] = L"\x041E\x0440\x0430\x043D\x0436\x0435\x0432\x044B\x0439";   // "Оранжевый"
const wchar_t szModuleOnly[] = L"Module only";

typedef std::vector<BYTE> Bytes;

// Low byte first, the order in which Windows reads resource words. The builders below go through
// this rather than copying structs, so no compiler padding gets into the data.
void PutWord(Bytes& b, WORD w)
{
    b.push_back(LOBYTE(w));
    b.push_back(HIBYTE(w));
}
void PutDword(Bytes& b, DWORD d)
{
    PutWord(b, LOWORD(d));
    PutWord(b, HIWORD(d));
}
// With bTerminate false no zero word follows: string block entries are counted by their length
// word, and an extra zero would be read as the length of the next entry. Menu and dialog templates
// need the terminator.
void PutWide(Bytes& b, const wchar_t* psz, bool bTerminate)
{
    for (; *psz; psz++)
        PutWord(b, (WORD)*psz);
    if (bTerminate)
        PutWord(b, 0);
}

// A string block: 16 length-prefixed entries; entries not given are empty.
Bytes StringBlock(const std::vector<std::pair<int, const wchar_t*>>& entries)
{
    // An empty entry still takes its length word, since a reader finds entry n by stepping over
    // the n before it. The block with 9909 and 9912 takes 16 * 2 bytes of lengths plus (9 + 11) *
    // 2 bytes of text, 72 in all. If an index is given twice, the later one wins.
    Bytes b;
    for (int i = 0; i < 16; i++)
    {
        const wchar_t* psz = L"";
        for (auto& e : entries)
            if (e.first == i)
                psz = e.second;
        PutWord(b, (WORD)wcslen(psz));
        PutWide(b, psz, false);
    }
    return b;
}

// One popup "File" with the items 101 "Open" and 102 "Exit". A popup entry has no id word, so its
// text follows the flags directly; MF_END marks the last entry of its level, once for the popup
// and once for "Exit".
Bytes MenuTemplate()
{
    Bytes b;
    PutWord(b, 0);   // version
    PutWord(b, 0);   // header size
    PutWord(b, MF_POPUP | MF_END);
    PutWide(b, L"File", true);
    PutWord(b, 0);
    PutWord(b, 101);
    PutWide(b, L"Open", true);
    PutWord(b, MF_END);
    PutWord(b, 102);
    PutWide(b, L"Exit", true);
    return b;
}

// A 4x3, 24-bit bitmap whose rows are red, green, blue from the bottom.
Bytes BitmapResource()
{
    // The vector starts as 40 zero bytes, so the fields not set below stay 0, among them
    // biCompression (BI_RGB). A bitmap resource has no BITMAPFILEHEADER in front.
    Bytes b(sizeof(BITMAPINFOHEADER));
    // Points into the vector, so the header has to be complete before the pixel inserts below:
    // they may move the storage and leave this pointer dangling.
    BITMAPINFOHEADER* pbih = reinterpret_cast<BITMAPINFOHEADER*>(b.data());
    pbih->biSize = sizeof(BITMAPINFOHEADER);
    pbih->biWidth = 4;
    pbih->biHeight = 3;
    pbih->biPlanes = 1;
    pbih->biBitCount = 24;
    // A row is 4 * 3 = 12 bytes, already a multiple of four, so no row padding is written. Another
    // width may need some.
    const BYTE rows[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};   // BGR
    for (auto& row : rows)
        for (int x = 0; x < 4; x++)
            b.insert(b.end(), row, row + 3);
    return b;
}

// Toolbar: version 1, 2x3 images (the 4x3 bitmap holds two), a button, a separator, a button.
Bytes ToolBarResource()
{
    // The words are version, image width, image height, item count and then the item ids, where 0
    // stands for a separator. The fourth word must match the number of ids after it.
    Bytes b;
    for (WORD w : {(WORD)1, (WORD)2, (WORD)3, (WORD)3, (WORD)ID_PROBE_TOOL_A, (WORD)0, (WORD)ID_PROBE_TOOL_B})
        PutWord(b, w);
    return b;
}

// The fields must come in exactly this order. The point size and face name at the end belong there
// because the style has DS_SETFONT. The size 187 by 95 is what DialogTemplatesAndHtml looks for to
// know this template again.
Bytes DialogTemplate()
{
    Bytes b;
    PutDword(b, WS_POPUP | WS_CAPTION | DS_SETFONT);
    PutDword(b, 0);   // extended style
    PutWord(b, 0);    // no controls
    PutWord(b, 1);
    PutWord(b, 2);
    PutWord(b, 187);   // cx
    PutWord(b, 95);    // cy
    PutWord(b, 0);     // no menu
    PutWord(b, 0);     // default class
    PutWide(b, L"Probe", true);
    PutWord(b, 8);
    PutWide(b, L"MS Shell Dlg", true);
    return b;
}

// An image of an icon or cursor: header with doubled height, colour bits and the AND mask.
Bytes IconImage(int cx, int cy)
{
    Bytes b(sizeof(BITMAPINFOHEADER));
    // As in BitmapResource, the header is filled before the vector grows, because growing may
    // invalidate this pointer.
    BITMAPINFOHEADER* pbih = reinterpret_cast<BITMAPINFOHEADER*>(b.data());
    pbih->biSize = sizeof(BITMAPINFOHEADER);
    pbih->biWidth = cx;
    // Doubled because the height counts the colour rows and the mask rows together, although the
    // image is cy pixels high.
    pbih->biHeight = cy * 2;
    pbih->biPlanes = 1;
    pbih->biBitCount = 32;
    // Written low byte first, the value gives the bytes C0 80 20 FF: blue, green, red and an
    // opaque alpha.
    for (int i = 0; i < cx * cy; i++)
        PutDword(b, 0xFF2080C0);
    // Mask rows hold one bit per pixel and are rounded up to 32 bits: a width of 16 or 32 gives 4
    // bytes, 33 would give 8. A 16x16 image is thus 40 + 1024 + 64 = 1128 bytes.
    int nMaskStride = ((cx + 31) / 32) * 4;
    b.insert(b.end(), (size_t)nMaskStride * cy, 0);
    return b;
}

// The directory that an RT_GROUP_ICON resource holds, here with a single image. nIconID must be
// the id under which the image is stored as RT_ICON, and cbImage its full size. Width and height
// take one byte each, unlike in a cursor group.
Bytes IconGroup(int cx, int cy, DWORD cbImage, WORD nIconID)
{
    Bytes b;
    PutWord(b, 0);
    PutWord(b, 1);   // icons
    PutWord(b, 1);
    b.push_back((BYTE)cx);
    b.push_back((BYTE)cy);
    b.push_back(0);
    b.push_back(0);
    PutWord(b, 1);
    PutWord(b, 32);
    PutDword(b, cbImage);
    PutWord(b, nIconID);
    return b;
}

// A cursor image is an icon image with two words in front, the hot spot at x 3 and y 4. These 4
// bytes count towards the size passed to CursorGroup.
Bytes CursorImage(int cx, int cy)
{
    Bytes b;
    PutWord(b, 3);   // hot spot
    PutWord(b, 4);
    Bytes image = IconImage(cx, cy);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// Differs from IconGroup in the type word 2, in sizes held as words and in the doubled height.
// nCursorID must be the id of the RT_CURSOR resource.
Bytes CursorGroup(int cx, int cy, DWORD cbImage, WORD nCursorID)
{
    Bytes b;
    PutWord(b, 0);
    PutWord(b, 2);   // cursors
    PutWord(b, 1);
    PutWord(b, (WORD)cx);
    PutWord(b, (WORD)(cy * 2));
    PutWord(b, 1);
    PutWord(b, 32);
    PutDword(b, cbImage);
    PutWord(b, nCursorID);
    return b;
}

// The test library, built once for the whole program.
class CProbeLibrary
{
public:
    // Any failed step that is checked here returns with m_hModule still NULL. SetUp then fails
    // each test with a message instead of letting it run against no library.
    CProbeLibrary() : m_hModule(NULL)
    {
        TCHAR szSystem[MAX_PATH], szTemp[MAX_PATH];
        ::GetSystemDirectory(szSystem, MAX_PATH);
        m_strSource = CString(szSystem) + _T("\\msimg32.dll");
        ::GetTempPath(MAX_PATH, szTemp);
        ::GetTempFileName(szTemp, _T("qrs"), 0, m_szPath);
        // FALSE permits overwriting. It is needed because GetTempFileName, called with 0 as the
        // unique number, has already created an empty file under that name.
        if (!::CopyFile(m_strSource, m_szPath, FALSE))
            return;
        // TRUE drops the resources the system DLL came with, so what the tests find in the module
        // is just what is added below.
        HANDLE hUpdate = ::BeginUpdateResource(m_szPath, TRUE);
        if (hUpdate == NULL)
            return;
        auto add = [&](LPCTSTR type, UINT id, const Bytes& data) {
            ::UpdateResource(hUpdate, type, MAKEINTRESOURCE(id), LANG_RU, (LPVOID)data.data(), (DWORD)data.size());
        };
        // Block ids count from 1, so string id n lives in block n / 16 + 1, at entry n % 16. Here
        // that is block 620 with entries 5 and 8.
        add(RT_STRING, 9909 / 16 + 1,
            StringBlock({{9909 % 16, szOrangeRu}, {IDS_MODULE_ONLY % 16, szModuleOnly}}));
        // Eight bytes in all: the length 3 and "abc". The other fifteen entries are left out
        // altogether, not written as empty ones.
        Bytes shortBlock;
        PutWord(shortBlock, 3);
        PutWide(shortBlock, L"abc", false);
        add(RT_STRING, IDS_SHORT_BLOCK_FIRST / 16 + 1, shortBlock);
        // Claims 50 characters but holds 2, so a reader that believed the length word would run
        // past the resource.
        Bytes overlong;
        PutWord(overlong, 50);
        PutWide(overlong, L"xy", false);
        add(RT_STRING, IDS_OVERLONG / 16 + 1, overlong);
        add(RT_MENU, IDM_PROBE, MenuTemplate());
        add(RT_BITMAP, IDB_PROBE, BitmapResource());
        // Shares its id with the bitmap above, because a toolbar takes its images from the bitmap
        // of the same id.
        add(RT_TOOLBAR, IDB_PROBE, ToolBarResource());
        add(RT_DIALOG, IDD_PROBE, DialogTemplate());
        std::string html = "<b>Hello</b>";
        add(RT_HTML, IDH_PROBE, Bytes(html.begin(), html.end()));
        // Starts with the UTF-8 byte order mark. The literal is split before the "e" because that
        // letter is a hex digit and would otherwise be taken into the \x9F escape.
        std::string utf8 = "\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F" "e</p>";
        add(RT_HTML, IDH_PROBE_UTF8, Bytes(utf8.begin(), utf8.end()));
        // FF FE is the byte order mark of little-endian UTF-16, matching the order in which
        // PutWide adds the text.
        Bytes utf16 = {0xFF, 0xFE};
        PutWide(utf16, L"<i>\x0436</i>", false);
        add(RT_HTML, IDH_PROBE_UTF16, utf16);
        Bytes icon = IconImage(16, 16);
        add(RT_ICON, 1, icon);
        // The last argument is the id 1 given to the RT_ICON image above. The cursor below is tied
        // to its group in the same way by the id 2.
        add(RT_GROUP_ICON, IDI_PROBE, IconGroup(16, 16, (DWORD)icon.size(), 1));
        Bytes cursor = CursorImage(32, 32);
        add(RT_CURSOR, 2, cursor);
        add(RT_GROUP_CURSOR, IDC_PROBE, CursorGroup(32, 32, (DWORD)cursor.size(), 2));
        // FALSE writes the collected changes to the file; TRUE would discard them. The library can
        // be loaded with its new resources only after this call.
        if (!::EndUpdateResource(hUpdate, FALSE))
            return;
        // Mapped as data, so none of the DLL's code runs and the handle serves for reading
        // resources.
        m_hModule = ::LoadLibraryEx(m_szPath, NULL, LOAD_LIBRARY_AS_DATAFILE);
    }
    // The library is freed before the file is deleted, since Windows refuses to delete a file that
    // is still mapped.
    ~CProbeLibrary()
    {
        if (m_hModule)
            ::FreeLibrary(m_hModule);
        ::DeleteFile(m_szPath);
    }
    HINSTANCE m_hModule;
    // Remains valid for the whole run: OwnedResourceLibrary loads this same file a second time
    // through a manager of its own.
    TCHAR m_szPath[MAX_PATH];
    CString m_strSource;
};

// Built at the first call, which comes from the first SetUp, and destroyed at program exit. The
// handle therefore outlives the tests that set it as a module.
CProbeLibrary& Probe()
{
    static CProbeLibrary s_probe;
    return s_probe;
}

// Every test starts and ends with no toolkit module, the program's own resources and English.
class ResourceManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before Reset, which hands it to AfxSetResourceHandle. It is also set ahead
        // of the assertion, because TearDown still calls Reset when SetUp fails.
        m_hExe = ::GetModuleHandle(NULL);
        ASSERT_TRUE(Probe().m_hModule != NULL) << "the test resource library could not be built";
        Reset();
    }
    void TearDown() override { Reset(); }
    // The toolkit handle, the application's handle and the manager's language and charset switch
    // are shared by the whole process, so a test that changed one would otherwise affect those
    // after it. A test that changes further shared state should have it put back here.
    void Reset()
    {
        QKVSetToolkitResourceHandle(NULL);
        AfxSetResourceHandle(m_hExe);
        QKVGetResourceManager()->SetResourceLanguage(1033);
        QKVGetResourceManager()->SetUseLanguageCharset(FALSE);
    }
    CQKVResourceManager* RM() { return QKVGetResourceManager(); }
    // The probe library as the toolkit module, or as the application's resource module.
    void UseProbeThrough(bool bToolkitModule)
    {
        // This branch leaves the application's handle as it finds it. A test that uses both ways
        // must therefore take the toolkit module first, as the nPath loops do, or the probe would
        // still be the application's module too.
        if (bToolkitModule)
            QKVSetToolkitResourceHandle(Probe().m_hModule);
        else
        {
            // Cleared so that a resource found afterwards can only have come through the
            // application's handle.
            QKVSetToolkitResourceHandle(NULL);
            AfxSetResourceHandle(Probe().m_hModule);
        }
    }
    HINSTANCE m_hExe = NULL;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Strings

TEST_F(ResourceManager, StringsComeFromTheApplicationWithoutAToolkitModule)
{
    EXPECT_EQ(RM(), QKVGetResourceManager());   // one manager per process
    // Starts as TRUE so that the check below proves a successful load clears it. The loop further
    // down starts from FALSE for the opposite reason.
    BOOL bError = TRUE;
    EXPECT_STREQ(_T("Orange"), RM()->LoadString(QKV_IDS_CLR_ORANGE, &bError));
    EXPECT_FALSE(bError);
    EXPECT_STREQ(_T("Yellow"), RM()->LoadString(QKV_IDS_CLR_YELLOW));

    // Missing ids: an empty entry of an existing block, and a block the program does not have.
    for (UINT nID : {9910u, 9999u, 5u})
    {
        bError = FALSE;
        EXPECT_STREQ(_T(""), RM()->LoadString(nID, &bError)) << nID;
        EXPECT_TRUE(bError) << nID;
        // Text from before the call must not survive a failed load: the string has to come back
        // empty, not untouched.
        CString str = _T("stale");
        EXPECT_FALSE(RM()->LoadStringInto(&str, nID)) << nID;
        EXPECT_TRUE(str.IsEmpty()) << nID;
    }
    EXPECT_FALSE(RM()->LoadStringInto(NULL, QKV_IDS_CLR_ORANGE));
}

TEST_F(ResourceManager, ToolkitModuleIsAskedFirstAndEmptyEntriesFallBack)
{
    // From here an id is looked up in the probe library and, if that gives no text, in the
    // program. An entry of length 0 counts as not found, so 9911 gives "Green" although the
    // library does have the block it belongs to.
    QKVSetToolkitResourceHandle(Probe().m_hModule);
    struct
    {
        UINT nID;
        const wchar_t* pszExpected;   // NULL: not found anywhere
    } cases[] = {
        {9909, szOrangeRu},              // both have it: the toolkit module wins
        {9911, L"Green"},                // the module's entry is empty: the application's
        {9913, L"Blue"},
        {IDS_MODULE_ONLY, szModuleOnly}, // only the module has it
        {9910, NULL},                    // empty in both
        {QKV_IDS_CLR_PINK, L"Pink"},     // block missing in the module
    };
    for (auto& c : cases)
    {
        BOOL bError = FALSE;
        CString str = RM()->LoadString(c.nID, &bError);
        EXPECT_STREQ(c.pszExpected ? c.pszExpected : L"", str) << c.nID;
        // The !! turns the BOOL into a bool, so it can be compared with the result of the == on
        // the left.
        EXPECT_EQ(c.pszExpected == NULL, !!bError) << c.nID;
    }

    // The program itself as the toolkit module.
    QKVSetToolkitResourceHandle(m_hExe);
    EXPECT_STREQ(_T("Red"), RM()->LoadString(QKV_IDS_CLR_RED));
}

TEST_F(ResourceManager, StringFromModuleWalksTheBlockSafely)
{
    HINSTANCE hProbe = Probe().m_hModule;
    CString str = _T("stale");
    // The result is the length in characters. To reach entry 5 the walk passes five empty entries;
    // for IDS_MODULE_ONLY at entry 8 it must also step over the nine characters of entry 5.
    EXPECT_EQ(9, RM()->LoadStringFromModule(hProbe, 9909, str));
    EXPECT_STREQ(szOrangeRu, str);
    EXPECT_EQ(11, RM()->LoadStringFromModule(hProbe, IDS_MODULE_ONLY, str));

    // In all of these the function must return 0 and empty the string. The two short-block ids ask
    // for entries 1 and 15 of a block whose data ends after entry 0.
    struct
    {
        HINSTANCE hModule;
        UINT nID;
    } missing[] = {
        {hProbe, 9911},                       // empty entry
        {hProbe, 100},                        // no such block
        {NULL, 9909},                         // no module
        {hProbe, IDS_SHORT_BLOCK_FIRST + 1},  // beyond the block's end
        {hProbe, IDS_SHORT_BLOCK_FIRST + 15},
        {hProbe, IDS_OVERLONG},               // entry longer than its block
    };
    for (auto& m : missing)
    {
        str = _T("stale");
        EXPECT_EQ(0, RM()->LoadStringFromModule(m.hModule, m.nID, str)) << m.nID;
        EXPECT_TRUE(str.IsEmpty()) << m.nID;
    }
    // The first entry of the short block is whole and must still load: the end of the data matters
    // only for entries that reach past it.
    EXPECT_EQ(3, RM()->LoadStringFromModule(hProbe, IDS_SHORT_BLOCK_FIRST, str));
    EXPECT_STREQ(_T("abc"), str);
}

// ---------------------------------------------------------------------------------------------------------------
// Other resources

TEST_F(ResourceManager, MenusBitmapsCursorsFromEitherModule)
{
    // Nowhere yet.
    CMenu menu;
    CBitmap bitmap;
    EXPECT_FALSE(RM()->LoadMenu(&menu, IDM_PROBE));
    EXPECT_EQ(NULL, menu.m_hMenu);
    EXPECT_FALSE(RM()->LoadBitmap(&bitmap, IDB_PROBE));
    EXPECT_EQ(NULL, RM()->LoadCursor(IDC_PROBE));
    EXPECT_FALSE(RM()->LoadMenu(NULL, IDM_PROBE));

    // From the toolkit module, with the application's handle left as it was.
    QKVSetToolkitResourceHandle(Probe().m_hModule);
    ASSERT_TRUE(RM()->LoadMenu(&menu, IDM_PROBE));
    EXPECT_EQ(m_hExe, AfxGetResourceHandle());
    CString str;
    EXPECT_EQ(4, RM()->GetMenuString(&menu, 0, str, MF_BYPOSITION));
    EXPECT_STREQ(_T("File"), str);
    EXPECT_EQ(4, RM()->GetMenuString(&menu, 102, str, MF_BYCOMMAND));
    EXPECT_STREQ(_T("Exit"), str);
    // Accepts 0 or a negative result for an unknown item, so the test does not fix which of them
    // is returned.
    EXPECT_GE(0, RM()->GetMenuString(&menu, 999, str, MF_BYCOMMAND));
    EXPECT_TRUE(str.IsEmpty());
    // A menu object that holds a menu is left alone.
    HMENU hFirst = menu.m_hMenu;
    // Returns FALSE and keeps the old handle. Loading over it would lose the first menu without
    // destroying it.
    EXPECT_FALSE(RM()->LoadMenu(&menu, IDM_PROBE));
    EXPECT_EQ(hFirst, menu.m_hMenu);

    ASSERT_TRUE(RM()->LoadBitmap(&bitmap, IDB_PROBE));
    BITMAP bm = {};
    ASSERT_TRUE(bitmap.GetObject(sizeof(bm), &bm));
    EXPECT_EQ(4, bm.bmWidth);
    EXPECT_EQ(3, bm.bmHeight);
    HCURSOR hCursor = RM()->LoadCursor(IDC_PROBE);
    EXPECT_TRUE(hCursor != NULL);
    EXPECT_EQ(m_hExe, AfxGetResourceHandle());

    // From the application's resource module when no toolkit module is set.
    UseProbeThrough(false);
    // New objects are needed here, as menu and bitmap still hold what the toolkit module gave them
    // and a menu object in use is refused.
    CMenu menu2;
    CBitmap bitmap2;
    EXPECT_TRUE(RM()->LoadMenu(&menu2, IDM_PROBE));
    EXPECT_TRUE(RM()->LoadBitmap(&bitmap2, IDB_PROBE));
    EXPECT_TRUE(RM()->LoadCursor(IDC_PROBE) != NULL);
}

TEST_F(ResourceManager, ToolBarsFromEitherModuleWithTheHandleRestored)
{
    CWnd parent;
    // The parent the bars need. It is created without WS_VISIBLE and far off screen, so nothing
    // shows during the run.
    ASSERT_TRUE(parent.CreateEx(0, NULL, _T("bars"), WS_POPUP, -3000, -3000, 300, 100, NULL, NULL));
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    EXPECT_FALSE(RM()->LoadToolBar(&bar, IDB_PROBE));   // nowhere yet
    EXPECT_FALSE(RM()->LoadToolBar(NULL, IDB_PROBE));

    for (int nPath = 0; nPath < 2; nPath++)
    {
        // First through the toolkit module, then through the application's handle.
        UseProbeThrough(nPath == 0);
        CToolBar loaded;
        ASSERT_TRUE(loaded.Create(&parent));
        ASSERT_TRUE(RM()->LoadToolBar(&loaded, IDB_PROBE)) << nPath;
        // Button A, the separator and button B: a separator counts as a button of the control, and
        // its id reads back as ID_SEPARATOR.
        ASSERT_EQ(3, loaded.GetToolBarCtrl().GetButtonCount()) << nPath;
        EXPECT_EQ(ID_PROBE_TOOL_A, loaded.GetItemID(0));
        EXPECT_EQ((UINT)ID_SEPARATOR, loaded.GetItemID(1));
        EXPECT_EQ(ID_PROBE_TOOL_B, loaded.GetItemID(2));
        // The bar's images are the probe bitmap of that module.
        BITMAP bm = {};
        // The bitmap is the whole strip, 4 by 3, while m_sizeImage is one image, 2 by 3. The strip
        // thus holds 4 / 2 = 2 images, one for each real button.
        ASSERT_TRUE(::GetObject(loaded.m_hbmImageWell, sizeof(bm), &bm));
        EXPECT_EQ(4, bm.bmWidth);
        EXPECT_EQ(3, bm.bmHeight);
        EXPECT_EQ(CSize(2, 3), loaded.m_sizeImage);
        // Whatever LoadToolBar does to the handle while it loads, the value from before the call
        // must be back: the program on the first pass, the probe library on the second.
        EXPECT_EQ(nPath == 0 ? m_hExe : Probe().m_hModule, AfxGetResourceHandle()) << nPath;
        loaded.DestroyWindow();
    }
    bar.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(ResourceManager, MenuStringOfNoMenuIsZero)
{
    CString str = _T("stale");
    EXPECT_EQ(0, RM()->GetMenuString(NULL, 0, str, MF_BYPOSITION));
    CMenu empty;
    EXPECT_EQ(0, RM()->GetMenuString(&empty, 0, str, MF_BYPOSITION));
    EXPECT_TRUE(str.IsEmpty());
}

// Command bars read their captions from menus this way: the whole text, beyond any narrow code page.
TEST_F(ResourceManager, MenuStringIsTheItemsWholeText)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ::AppendMenuW(menu.m_hMenu, MF_STRING, 11, L"&Open\x2026");
    ::AppendMenuW(menu.m_hMenu, MF_STRING, 12, szOrangeRu);
    // English is set on purpose: its code page 1252 has no Cyrillic letters, so the second item
    // would come back damaged if its text passed through a narrow string.
    RM()->SetResourceLanguage(1033);
    // The last two cases name no item: the menu has positions 0 and 1, and no command 99. They
    // must give length 0 and clear the stale text.
    struct
    {
        UINT nItem, nFlags;
        const wchar_t* pszText;
    } cases[] = {{0, MF_BYPOSITION, L"&Open\x2026"}, {12, MF_BYCOMMAND, szOrangeRu}, {2, MF_BYPOSITION, L""},
                 {99, MF_BYCOMMAND, L""}};
    for (const auto& c : cases)
    {
        CString str = _T("stale");
        EXPECT_EQ((int)wcslen(c.pszText), RM()->GetMenuString(&menu, c.nItem, str, c.nFlags)) << c.nItem;
        EXPECT_STREQ(c.pszText, (LPCWSTR)str) << c.nItem;
    }
}

TEST_F(ResourceManager, DialogTemplatesAndHtml)
{
    EXPECT_EQ(NULL, RM()->LoadDialogTemplate(IDD_PROBE));
    CString strHtml = _T("stale");
    EXPECT_FALSE(RM()->LoadHtml(&strHtml, IDH_PROBE));
    EXPECT_TRUE(strHtml.IsEmpty());

    for (int nPath = 0; nPath < 2; nPath++)
    {
        // First through the toolkit module, then through the application's handle.
        UseProbeThrough(nPath == 0);
        LPCDLGTEMPLATE pTemplate = RM()->LoadDialogTemplate(IDD_PROBE);
        ASSERT_TRUE(pTemplate != NULL) << nPath;
        // The size written by DialogTemplate, which shows that the template came from the probe
        // library.
        EXPECT_EQ(187, pTemplate->cx);
        EXPECT_EQ(95, pTemplate->cy);
        EXPECT_TRUE(RM()->LoadDialogTemplateResource(MAKEINTRESOURCE(IDD_PROBE)) != NULL);
        EXPECT_EQ(NULL, RM()->LoadDialogTemplateResource(MAKEINTRESOURCE(IDD_PROBE + 1)));

        // The three pages cover text without a byte order mark, UTF-8 and UTF-16. Where there is a
        // mark it selects the decoding and must not appear in the resulting string.
        EXPECT_TRUE(RM()->LoadHtml(&strHtml, IDH_PROBE));
        EXPECT_STREQ(_T("<b>Hello</b>"), strHtml);
        EXPECT_TRUE(RM()->LoadHtml(&strHtml, IDH_PROBE_UTF8));
        EXPECT_STREQ(L"<p>Gr\x00FC\x00DF" L"e</p>", strHtml);
        EXPECT_TRUE(RM()->LoadHtml(&strHtml, IDH_PROBE_UTF16));
        EXPECT_STREQ(L"<i>\x0436</i>", strHtml);
        EXPECT_FALSE(RM()->LoadHtml(&strHtml, IDH_PROBE + 10));
    }
}

TEST_F(ResourceManager, IconsOfTheAskedSize)
{
    EXPECT_EQ(NULL, RM()->LoadIcon(IDI_PROBE, CSize(16, 16)));

    // GetIconInfo creates new bitmaps that the caller has to delete, hence the clean-up. An icon
    // without a colour bitmap is measured by its mask, and a bad handle gives -1, which matches no
    // expected width.
    auto iconWidth = [](HICON hIcon) {
        ICONINFO info = {};
        if (!::GetIconInfo(hIcon, &info))
            return -1;
        BITMAP bm = {};
        ::GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        return (int)bm.bmWidth;
    };

    QKVSetToolkitResourceHandle(Probe().m_hModule);
    HICON hIcon = RM()->LoadIcon(IDI_PROBE, CSize(16, 16));
    ASSERT_TRUE(hIcon != NULL);
    EXPECT_EQ(16, iconWidth(hIcon));
    ::DestroyIcon(hIcon);

    // Built from the resource bits, stretched to the asked size.
    hIcon = RM()->CreateIconFromResource(Probe().m_hModule, MAKEINTRESOURCE(IDI_PROBE), CSize(32, 32));
    ASSERT_TRUE(hIcon != NULL);
    EXPECT_EQ(32, iconWidth(hIcon));
    ::DestroyIcon(hIcon);
    EXPECT_EQ(NULL, RM()->CreateIconFromResource(Probe().m_hModule, MAKEINTRESOURCE(IDI_PROBE + 1), CSize(16, 16)));
    EXPECT_EQ(NULL, RM()->CreateIconFromResource(NULL, MAKEINTRESOURCE(IDI_PROBE), CSize(16, 16)));

    // Through the application's handle.
    UseProbeThrough(false);
    hIcon = RM()->LoadIconByName(MAKEINTRESOURCE(IDI_PROBE), CSize(16, 16));
    EXPECT_TRUE(hIcon != NULL);
    if (hIcon)
        ::DestroyIcon(hIcon);
}

// ---------------------------------------------------------------------------------------------------------------
// Languages

TEST_F(ResourceManager, LanguageTableAndFallbackToEnglish)
{
    int nCount = 0;
    const QKV_LANGUAGE_INFO* pTable = CQKVResourceManager::GetLanguageInfoTable(&nCount);
    ASSERT_EQ(35, nCount);
    EXPECT_EQ(1049, pTable[0].wLanguage);
    EXPECT_EQ(1028, pTable[34].wLanguage);
    // Compares addresses, not ids. If two entries had the same id, a search for it could return
    // only one of them, and the check would fail for the other.
    for (int i = 0; i < nCount; i++)
        EXPECT_EQ(&pTable[i], CQKVResourceManager::FindLanguageInfo(pTable[i].wLanguage)) << "duplicate id";

    // Asking for a language outside the table makes English active: 1034 and 0 both read back as
    // 1033. Code page 0 is CP_ACP, the system's own code page.
    struct
    {
        WORD wAsked, wActive;
        UINT nCodePage;
        const TCHAR* pszEncoding;
        BYTE nCharset;
    } cases[] = {
        {1033, 1033, 0, _T("windows-1252"), 0},
        {1041, 1041, 932, _T("shift-jis"), 128},
        {1042, 1042, 949, _T("ks_c_5601"), 129},
        {2052, 2052, 936, _T("gb2312"), 134},
        {1054, 1054, 874, _T("windows-874"), 222},
        {1034, 1033, 0, _T("windows-1252"), 0},   // not in the table
        {0, 1033, 0, _T("windows-1252"), 0},
    };
    // Without this GetFontCharset reports the system's charset, and the last column of the table
    // would not be tested.
    RM()->SetUseLanguageCharset(TRUE);
    for (auto& c : cases)
    {
        RM()->SetResourceLanguage(c.wAsked);
        EXPECT_EQ(c.wActive, RM()->GetResourceLanguage()) << c.wAsked;
        EXPECT_EQ(c.nCodePage, RM()->GetCodePage()) << c.wAsked;
        EXPECT_STREQ(c.pszEncoding, RM()->GetEncoding()) << c.wAsked;
        EXPECT_EQ(c.nCharset, RM()->GetFontCharset()) << c.wAsked;
    }
    EXPECT_EQ(NULL, CQKVResourceManager::FindLanguageInfo(1034));
}

TEST_F(ResourceManager, FontCharsetIsTheSystemsUnlessAsked)
{
    LOGFONT lf = {};
    // The font of the icon titles is the reference: its charset is what the manager must report
    // while the switch is off, even with Russian active.
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0));
    RM()->SetResourceLanguage(1049);
    EXPECT_FALSE(RM()->GetUseLanguageCharset());
    EXPECT_EQ(lf.lfCharSet, RM()->GetFontCharset());
    RM()->SetUseLanguageCharset(TRUE);
    EXPECT_EQ(RUSSIAN_CHARSET, RM()->GetFontCharset());
}

TEST_F(ResourceManager, LanguageOfTheToolkitModule)
{
    RM()->UpdateResourceLanguage();   // no module: English
    EXPECT_EQ(1033, RM()->GetResourceLanguage());

    // The language is read from the module that is set at the time of the call, so each change of
    // the handle here is followed by UpdateResourceLanguage.
    QKVSetToolkitResourceHandle(Probe().m_hModule);
    RM()->UpdateResourceLanguage();
    EXPECT_EQ(1049, RM()->GetResourceLanguage());
    EXPECT_STREQ(_T("Russian"), RM()->GetLanguageInfo()->lpszCaption);

    QKVSetToolkitResourceHandle(m_hExe);   // the program's own resources are English
    RM()->UpdateResourceLanguage();
    EXPECT_EQ(1033, RM()->GetResourceLanguage());
}

TEST_F(ResourceManager, OwnedResourceLibrary)
{
    // A manager separate from the process-wide one, yet the toolkit handle it sets is shared. The
    // checks therefore look at both the manager and QKVGetToolkitResourceHandle.
    CQKVResourceManager manager;
    EXPECT_FALSE(manager.Close());   // owns nothing
    EXPECT_FALSE(manager.SetResourceFile(_T("C:\\no\\such\\resources.dll")));
    EXPECT_FALSE(manager.SetResourceFile(NULL));
    EXPECT_EQ(NULL, QKVGetToolkitResourceHandle());

    ASSERT_TRUE(manager.SetResourceFile(Probe().m_szPath));
    ASSERT_TRUE(manager.GetResourceLibrary() != NULL);
    EXPECT_EQ(manager.GetResourceLibrary(), QKVGetToolkitResourceHandle());
    // SetResourceFile has taken over the library's language by itself; no UpdateResourceLanguage
    // call is needed.
    EXPECT_EQ(1049, manager.GetResourceLanguage());
    EXPECT_STREQ(szOrangeRu, manager.LoadString(9909));

    // Closing forgets the module everywhere, so nothing reads from a freed library.
    EXPECT_TRUE(manager.Close());
    EXPECT_EQ(NULL, manager.GetResourceLibrary());
    EXPECT_EQ(NULL, QKVGetToolkitResourceHandle());
    // Closing also returns the language to English, and 9909 is again read from the program as
    // "Orange".
    EXPECT_EQ(1033, manager.GetResourceLanguage());
    EXPECT_STREQ(_T("Orange"), manager.LoadString(9909));
    EXPECT_FALSE(manager.Close());
}

// ---------------------------------------------------------------------------------------------------------------
// Conversions, message boxes, the handle scope

TEST_F(ResourceManager, ConvertersUseTheActiveCodePage)
{
    {
        CQKVResourceA2W a2w("Plain text");   // English: the system code page
        EXPECT_STREQ(L"Plain text", a2w);
        CQKVResourceW2A w2a(L"Plain text");
        EXPECT_STREQ("Plain text", w2a);
    }

    // The same text in narrow and wide form, converted in both directions. Under 1049 the byte CE
    // becomes U+041E, while under 1041 two bytes make one character: 93 FA becomes U+65E5.
    struct
    {
        WORD wLanguage;
        const char* pszNarrow;
        const wchar_t* pszWide;
    } cases[] = {
        {1049, "\xCE\xF0\xE0\xED\xE6", L"\x041E\x0440\x0430\x043D\x0436"},   // cp1251
        {1032, "\xC1\xE1", L"\x0391\x03B1"},                                 // cp1253
        {1031, "\xC4\xFC", L"\x00C4\x00FC"},                                 // cp1252
        {1041, "\x93\xFA\x96\x7B", L"\x65E5\x672C"},                         // shift-jis
    };
    for (auto& c : cases)
    {
        RM()->SetResourceLanguage(c.wLanguage);
        // Built after SetResourceLanguage, since the converters work with the code page active at
        // that moment.
        CQKVResourceA2W a2w(c.pszNarrow);
        EXPECT_STREQ(c.pszWide, a2w.GetString()) << c.wLanguage;
        CQKVResourceW2A w2a(c.pszWide);
        EXPECT_STREQ(c.pszNarrow, w2a.GetString()) << c.wLanguage;
    }
    // NULL stays NULL in both directions, whereas an empty string gives an empty string. Callers
    // can therefore still tell the two apart.
    CQKVResourceA2W nullA2W(NULL);
    EXPECT_EQ(NULL, (LPCWSTR)nullA2W);
    CQKVResourceW2A nullW2A(NULL);
    EXPECT_EQ(NULL, (LPCSTR)nullW2A);
    CQKVResourceA2W emptyA2W("");
    EXPECT_STREQ(L"", emptyA2W);
}

namespace
{
// Takes the place of the real message box: the framework passes a box to DoMessageBox of the
// current application object, and this override records the text and flags. No window opens, so
// the test does not wait for a user.
class CMessageBoxApp : public CWinApp
{
public:
    CMessageBoxApp() : CWinApp(_T("ResourceManagerTest")) {}
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) override
    {
        m_strPrompt = lpszPrompt;
        m_nType = nType;
        // A fixed answer that the test expects back from ShowMessageBox, which shows that the
        // result is passed through.
        return IDNO;
    }
    CString m_strPrompt;
    UINT m_nType = 0;
};
} // namespace

TEST_F(ResourceManager, MessageBoxesReadRightToLeftInHebrewAndArabic)
{
    // Constructing it makes it the current application object, so it must exist before the first
    // box is shown.
    CMessageBoxApp app;
    struct
    {
        WORD wLanguage;
        bool bRtl;
    } cases[] = {{1033, false}, {1037, true}, {1025, true}, {1049, false}, {1041, false}};
    for (auto& c : cases)
    {
        RM()->SetResourceLanguage(c.wLanguage);
        EXPECT_EQ(IDNO, RM()->ShowMessageBox(_T("Question?"), MB_YESNO | MB_ICONQUESTION)) << c.wLanguage;
        EXPECT_STREQ(_T("Question?"), app.m_strPrompt);
        // The caller's flags must arrive unchanged, with MB_RTLREADING added for 1037 and 1025
        // alone.
        EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION | (c.bRtl ? MB_RTLREADING : 0)), app.m_nType) << c.wLanguage;
    }
    // The loop ends with 1041 active, where the string and flags would depend on that choice.
    // English is set again before the box whose text comes from a string id.
    RM()->SetResourceLanguage(1033);
    RM()->ShowMessageBoxById(QKV_IDS_CLR_BLUE, MB_OK);
    EXPECT_STREQ(_T("Blue"), app.m_strPrompt);
    EXPECT_EQ((UINT)MB_OK, app.m_nType);
}

TEST_F(ResourceManager, HandleScopeSwitchesOnlyWithAToolkitModule)
{
    {
        // With no toolkit module set, the scope must leave the application's handle alone, both
        // inside the block and after it.
        CQKVResourceHandleScope scope;
        EXPECT_EQ(m_hExe, AfxGetResourceHandle());
    }
    EXPECT_EQ(m_hExe, AfxGetResourceHandle());

    QKVSetToolkitResourceHandle(Probe().m_hModule);
    {
        CQKVResourceHandleScope scope;
        EXPECT_EQ(Probe().m_hModule, AfxGetResourceHandle());
        {
            CQKVResourceHandleScope inner;   // nested scopes unwind in order
            EXPECT_EQ(Probe().m_hModule, AfxGetResourceHandle());
        }
        // The end of the inner scope puts back what it found on entry, which is the probe library
        // and not the program. Only the end of the outer scope returns to m_hExe.
        EXPECT_EQ(Probe().m_hModule, AfxGetResourceHandle());
    }
    EXPECT_EQ(m_hExe, AfxGetResourceHandle());
}
