// Fuzzes the markup engine with damaged markup text, as captions, tooltips and event templates bring it.
//
//   markup   the text is read token by token (in the ANSI code page or in UTF-8, sometimes switching
//            half-way, as the builder does after an encoding declaration) to its end or error token,
//            then parsed through the entry points in a context with a hidden owner window; a tree that
//            builds (text, panels, grids, borders, shapes and paths, buttons, scroll viewers, images)
//            is measured, drawn into a small DIB, sent mouse moves, clicks, a double click, cursor
//            queries, the wheel and a leave, and drawn again
//
// Every input ends right before a page the process may not touch, so a read past its end is a crash.
// A tree that builds is "opened"; its saved form is the text itself, so the harness's second load checks
// that a parse leaves the context as it found it (the same text builds again). A text that does not build
// must leave the context holding only its own reference. Wrong answers (an unknown token or error text, a
// name longer than its buffer, a tree with an error text or no tree without one) are thrown, and so
// counted as exceptions with the input saved.
//
// Byte mutations alone seldom reach past the syntax, so the fix-up step of this target (run on three
// inputs of four) splices markup pieces into two in three of the mutated texts: tags, attributes,
// entities, declarations, long names, deep nesting (of elements and of markup extensions), long
// comments, and elements given out as resources (chains of them, implicit styles and triggers whose
// setters hand them out). Where they go depends only on the bytes, so an input is made again from its
// seed and index.
#include "FuzzHarness.h"

#include "common/QKVImageManager.h"
#include "markup/QKVMarkup.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupUIElement.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace
{
const size_t kMaxInput = 1 << 20;

// Texts that build: text blocks with every text element, styles, triggers, resources and brushes.
const char* const s_seeds[] = {
    "<TextBlock>Hello <Bold>world</Bold> &amp; friends</TextBlock>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TextBlock xmlns='x' Margin='1, 2, 3, 4' FontSize='12pt' "
    "Foreground='#80FF0000'>caf\xC3\xA9 \xF0\x9F\x98\x80</TextBlock>",
    "<TextBlock><![CDATA[ <not> a tag ]]>&#65;&#x42;&#X43;&nbsp;&lt;&gt;&apos;&quot;<LineBreak/>"
    "<Hyperlink ToolTip='tip'>link</Hyperlink></TextBlock>",
    "\t \n<TextBlock   TextWrapping = \"Wrap\"\n\tTextTrimming='WordEllipsis'  >  many   words\r\n"
    "across \r lines </TextBlock  >",
    "<TextBlock TextWrapping='Wrap' TextAlignment='Justify' Padding='2' FontSize='13' Foreground='Navy'>Some "
    "<Bold>bold <Italic>and italic</Italic></Bold> text, <Underline Foreground='Red'>under<Run "
    "Foreground='Blue'>lined</Run></Underline>, <Hyperlink ToolTip='a tip' Cursor='Hand'>a link</Hyperlink>"
    "<LineBreak/><Run FontSize='30' BaselineAlignment='Superscript' TextDecorations='Strikethrough'>big</Run> "
    "<Span Background='#80FFFF00' FontFamily='Courier New'>span <TextBlock Background='Lime' "
    "TextTrimming='CharacterEllipsis' Width='40'>embedded text block</TextBlock></Span></TextBlock>",
    "<TextBlock><TextBlock.Resources><Style x:Key='s' TargetType='TextBlock'><Setter Property='FontSize' "
    "Value='20'/><Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters><Setter "
    "Property='Foreground' Value='Red'/></Trigger.Setters></Trigger></Style.Triggers></Style><Style "
    "TargetType='Run' BasedOn='{StaticResource s}'><Setter Property='Cursor' Value='IBeam'/></Style>"
    "<SolidColorBrush x:Key='b' Color='{x:Static SystemColors.HighlightColor}'/></TextBlock.Resources><TextBlock "
    "Style='{StaticResource s}' Margin='3' MaxWidth='80' HorizontalAlignment='Center'>styled <Run "
    "Background='{StaticResource b}'>run</Run></TextBlock> <TextBlock Visibility='Collapsed'>x</TextBlock>"
    "<TextBlock Visibility='Hidden' Text='{}{literal}'/></TextBlock>",
    "<TextBlock TextTrimming='WordEllipsis' Width='60' ClipToBounds='True'><TextBlock.Background>"
    "<LinearGradientBrush StartPoint='0,0' EndPoint='1,1'><GradientStop Color='Red' Offset='0'/>"
    "<GradientStop Color='#8000FF00' Offset='0.5'/><GradientStop Color='Blue' Offset='1'/></LinearGradientBrush>"
    "</TextBlock.Background>trimmed words that go on and on</TextBlock>",
    "<TextBlock><TextBlock.Resources><SolidColorBrush x:Key='k' Color='Teal'/></TextBlock.Resources>"
    "<TextBlock.Style><Style TargetType='TextBlock'><Style.Triggers><Trigger Property='Width' "
    "Value='10'><Trigger.Setters><Setter Property='Width' Value='20'/></Trigger.Setters></Trigger><Trigger "
    "Property='Width' Value='20'><Trigger.Setters><Setter Property='Width' Value='10'/></Trigger.Setters>"
    "</Trigger></Style.Triggers></Style></TextBlock.Style><Run "
    "FontFamily='\xE5\xAE\x8B\xE4\xBD\x93' Foreground='{DynamicResource k}' Text='x'/></TextBlock>",
    // Mostly words, so that many mutations land in text and the tree still builds.
    "<TextBlock TextWrapping='WrapWithOverflow' TextAlignment='Justify' Width='120'>The quarterly review of the "
    "calendar project meets in the small room on the second floor; bring the draft agenda, last month's notes and "
    "the budget figures. <Italic>Follow up on the open questions</Italic> before the deadline, and send the "
    "report to the whole team when it is done.<LineBreak/>Minutes are kept by whoever arrives last, as always, "
    "and the coffee is on the house.</TextBlock>",
    "<TextBlock TextWrapping='Wrap' Width='90' FontSize='11'>Tabs\tand\tblanks   between words, a line\r\nfeed "
    "and a carriage\rreturn; long words like incomprehensibilities and supercalifragilistic get split between "
    "characters where a line cannot hold them, and the rest of the text flows on around them.</TextBlock>",
    "<TextBlock TextAlignment='Right' Padding='2'>Room 4.12, second floor. Please be on time: the projector "
    "needs a few minutes to warm up, and the call with the other office starts at ten past.</TextBlock>",
    "<TextBlock TextWrapping='Wrap' TextAlignment='Center'>Notes: <Run Foreground='Gray'>the budget is "
    "unchanged from last quarter; travel is cut by a tenth; two hires are still open</Run> and the report is "
    "due on Friday.</TextBlock>",
    "<TextBlock TextTrimming='CharacterEllipsis' MaxWidth='90'>Lunch with <Bold>Ana</Bold> at noon; "
    "<Hyperlink>directions</Hyperlink> and a reminder fifteen minutes before, then the long walk back along "
    "the river to the office</TextBlock>",
    // Panels, borders, the grid and shapes.
    "<Page><DockPanel LastChildFill='True' Background='#20000000'><Border DockPanel.Dock='Top' "
    "BorderThickness='1,2,3,4' Padding='2' CornerRadius='4' BorderBrush='Navy' Background='#80FFFF00'><TextBlock>"
    "top</TextBlock></Border><StackPanel DockPanel.Dock='Left' Orientation='Vertical'><Rectangle Width='10' "
    "Height='6' RadiusX='2' RadiusY='2' Fill='Red' Stroke='Black' StrokeThickness='2'/><Ellipse Width='8' "
    "Height='8' Fill='Blue'/><Line X1='0' Y1='0' X2='9' Y2='4' Stroke='Green' StrokeThickness='2'/></StackPanel>"
    "<WrapPanel Orientation='Horizontal' ItemWidth='30' DockPanel.Dock='Bottom'><Polygon Points='0,0 10,0 5,9' "
    "Fill='Teal' Stretch='Fill'/><Polyline Points='0 0 4 8 8 0' Stroke='Black'/><Path Data='M 0,0 L 8,0 S 10,5 8,10 "
    "l -8,0 Z' Fill='Orange'/></WrapPanel><Grid><Grid.ColumnDefinitions><ColumnDefinition Width='Auto'/>"
    "<ColumnDefinition Width='2*' MinWidth='5'/><ColumnDefinition Width='20'/></Grid.ColumnDefinitions>"
    "<Grid.RowDefinitions><RowDefinition Height='*'/><RowDefinition Height='Auto' MaxHeight='30'/>"
    "</Grid.RowDefinitions><TextBlock Grid.ColumnSpan='2'>spanning</TextBlock><Canvas Grid.Column='2' "
    "Grid.Row='1'><Border Canvas.Left='2' Canvas.Bottom='1' Width='5' Height='5' Background='Red'/></Canvas>"
    "<UniformGrid Grid.Row='1' Columns='2' FirstColumn='1'><Border Background='Lime'/><Border "
    "Visibility='Collapsed'/><Border Background='Gray'/></UniformGrid></Grid></DockPanel></Page>",
    // Controls, a scroll viewer and images.
    "<ScrollViewer HorizontalScrollBarVisibility='Auto' VerticalScrollBarVisibility='Auto'><StackPanel>"
    "<Button Padding='3' Background='#C0C0FF'>OK</Button><Button><Ellipse Width='6' Height='6' Fill='Red'/>"
    "</Button><CheckBox IsThreeState='True' IsChecked=''>three</CheckBox><RadioButton IsChecked='True'>one"
    "</RadioButton><RadioButton>two</RadioButton><Image Source='res://#130' Stretch='Uniform' Width='20'/>"
    "<Image Source='7'/><Image Source='file://C:\\missing.png'/><Border Height='400' Width='300'/>"
    "</StackPanel></ScrollViewer>",
    // The caption templates' features: property elements, system colours, gradients past 0..1.
    "<Grid><Border BorderThickness='1' CornerRadius='3' Margin='1'><Border.BorderBrush><SolidColorBrush "
    "Color='{x:Static SystemColors.ActiveCaptionColor}'/></Border.BorderBrush><Border.Background>"
    "<LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop Offset='-0.5' Color='{x:Static "
    "SystemColors.GradientActiveCaptionColor}'/><GradientStop Offset='1.5' Color='Transparent'/>"
    "</LinearGradientBrush></Border.Background></Border><Canvas Margin='-2,4,0,0' ClipToBounds='True'><Line "
    "X1='2' Y1='2' X2='20' Y2='2' StrokeThickness='2' Stroke='Black'/><Rectangle Canvas.Top='6' Width='20' "
    "Height='6' StrokeThickness='1' Stroke='#80000000'/><Ellipse Canvas.Top='13' Width='10' Height='10'>"
    "<Ellipse.Fill><SolidColorBrush Color='{x:Static SystemColors.ControlLightLightColor}'/></Ellipse.Fill>"
    "<Ellipse.Stroke><SolidColorBrush Color='Black'/></Ellipse.Stroke></Ellipse><Path Data='M 0,0 L 8,0 S 10,5 "
    "8,10 l -8,0 Z' Fill='{x:Static SystemColors.ActiveCaptionBrush}' Stretch='Fill' Width='10' Height='10' "
    "VerticalAlignment='Bottom' HorizontalAlignment='Right'/></Canvas></Grid>",
};

const char* const s_fragments[] = {
    "<", ">", "/>", "</", "<a>", "</a>", "<TextBlock>", "</TextBlock>", "<Bold/>", " x='1'", " y=\"2\"",
    "=", "'", "\"", "&amp;", "&lt;", "&#65;", "&#x1F600;", "&#xFFFFFFFFFF;", "&#-1;", "&", ";", "&#",
    "<!--", "-->", "--", "<![CDATA[", "]]>", "]]", "<?", "?>", "<?xml version='1.0' encoding='utf-8'?>",
    "<!DOCTYPE x>", "\r\n", "\r", "\n", "\t", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xC0\xBC", "\xE2\x82",
    "\xF0\x9F", "\xFF", "\x80", "\xEF\xBB\xBF", "{", "}", "{}", "{StaticResource ", "x:", "xmlns='a'",
    "<Bold>", "</Bold>", "<Hyperlink>", "</Hyperlink>", "<LineBreak/>", "<Run>", "</Run>", " TextWrapping='Wrap'",
    " TextTrimming='CharacterEllipsis'", " Width='7'", " MaxWidth='0'", " Margin='-5'", " FontSize='0'",
    " FontSize='2147483647'", " Padding='1073741824'", " Style='{StaticResource s}'", "{x:Static SystemColors.",
    "WindowBrush}", "{x:Type TextBlock}", " Visibility='Collapsed'", " MouseEnter='x'", "<TextBlock.Resources>",
    "</TextBlock.Resources>", "<Style TargetType='TextBlock'>", "</Style>", "<Setter Property='Width' Value='10'/>",
    "<Border>", "<StackPanel>", "<Grid.ColumnDefinitions>", " TextAlignment='Justify'", " FontFamily='",
    "<Page>", "</Page>", "<Grid>", "</Grid>", "</Grid.ColumnDefinitions>", "<ColumnDefinition Width='2*' MaxWidth='5'/>",
    "<RowDefinition Height='Auto' MinHeight='-3'/>", "<Grid.RowDefinitions>", "</Grid.RowDefinitions>",
    " Grid.Column='9'", " Grid.RowSpan='0'", " Grid.ColumnSpan='2147483647'", " Width='0*'", " Width='-1*'",
    "<Canvas>", "</Canvas>", " Canvas.Left='-5'", " Canvas.Bottom='2147483647'", "</Border>", "</StackPanel>",
    "<Border CornerRadius='30' BorderThickness='4' BorderBrush='#80FF0000' Background='Red'>",
    "<StackPanel Orientation='Horizontal'>", "<WrapPanel ItemWidth='20' ItemHeight='-4'>", "</WrapPanel>",
    "<DockPanel LastChildFill='False'>", "</DockPanel>", " DockPanel.Dock='Right'", "<UniformGrid Columns='-1' "
    "Rows='0' FirstColumn='-3'>", "</UniformGrid>", "<Path Data='M 0,0 L 1e3'/>",
    " Data='M0 0 C 1,2 3,4 5,6 S 7,8 9,10 z'", " Data='F1 m 1 1 h 99999999999999999999 v -3 Z L 2,2'",
    "<Polygon Points='0,0 9,9 -2147483648,3' Fill='Red' Stretch='Fill'/>", "<Polyline Points='0 0 2147483647 1' "
    "Stroke='Blue'/>", "<Line X1='0' X2='2147483647' Stroke='Red' StrokeThickness='3' Stretch='Fill'/>",
    "<Ellipse Fill='#80FF0000' Stroke='Black' StrokeThickness='-2'/>", "<Rectangle RadiusX='5' RadiusY='9' "
    "Stroke='Blue' StrokeThickness='30'/>", " Stretch='UniformToFill'", "<Button>", "</Button>",
    "<Button x:Key='a0'/>", " Content='{StaticResource a0}'",
    "<Style TargetType='Button'><Setter Property='Content' Value='{StaticResource a0}'/></Style>",
    "<CheckBox IsThreeState='True' IsChecked=''>", "</CheckBox>", "<RadioButton>", "</RadioButton>",
    "<ScrollViewer HorizontalScrollBarVisibility='Auto' VerticalScrollBarVisibility='Visible'>", "</ScrollViewer>",
    "<Image Source='res://#130' Stretch='Uniform'/>", "<Image Source='res://NOTHERE'/>",
    "<Image Source='file://C:\\nul'/>", "<Image Source='file://\\\\server\\share\\x.png'/>",
    "<Border.Background>", "</Border.Background>", "{x:Static SystemColors.ActiveCaptionBrush}",
};

void Seeds(std::vector<CFuzzBytes>& rSeeds)
{
    for (const char* psz : s_seeds)
        rSeeds.push_back(CFuzzBytes(psz, psz + strlen(psz)));
}

// Elements given out as resources: a chain of content controls each holding an earlier one (usually the one
// before it, now and then any earlier, itself or a later one), implicit and keyed styles whose setters and
// triggers hand out one of them, a brush shared beside them, and tree elements referencing them, now and
// then inside many panels so that the chain starts nearer the nesting limit.
std::string ElementResources(CFuzzByteRandom& rnd)
{
    static const char* const s_tags[] = {"Button", "CheckBox", "RadioButton", "ScrollViewer"};
    const size_t nChain = 1 + rnd.Below(rnd.Below(4) ? 12 : rnd.Below(4) ? 400 : 9000);
    auto Reference = [&](size_t nBefore) {
        size_t n = rnd.Below(8) ? (nBefore > 0 ? nBefore - 1 : 0) : rnd.Below(nBefore + 2);
        return "{StaticResource a" + std::to_string(n) + "}";
    };
    const size_t nOuter = rnd.Below(4) ? 0 : rnd.Below(260);
    std::string str;
    for (size_t d = 0; d < nOuter; d++)
        str += "<StackPanel>";
    str += "<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='br' Color='Red'/>";
    for (size_t i = 0; i < nChain; i++)
    {
        std::string strTag = s_tags[rnd.Below(4) ? 0 : rnd.Below(_countof(s_tags))];
        str += "<" + strTag + " x:Key='a" + std::to_string(i) + "'";
        if (i > 0 && rnd.Below(6))
            str += " Content='" + Reference(i) + "'";
        str += rnd.Below(5) ? "/>" : " Background='{StaticResource br}'/>";
        if (rnd.Below(nChain > 20 ? 200 : 5) == 0)
        {
            switch (rnd.Below(3))
            {
            case 0: // implicit: every button below would get the element
                str += "<Style TargetType='Button'><Setter Property='Content' Value='" + Reference(i + 1) +
                       "'/></Style>";
                break;
            case 1: // through a trigger
                str += "<Style x:Key='s' TargetType='Button'><Style.Triggers><Trigger Property='IsMouseOver' "
                       "Value='True'><Trigger.Setters><Setter Property='Content' Value='" +
                       Reference(i + 1) + "'/></Trigger.Setters></Trigger></Style.Triggers></Style>";
                break;
            default: // sharing what may be shared
                str += "<Style x:Key='s' TargetType='Button'><Setter Property='Background' "
                       "Value='{StaticResource br}'/></Style>";
                break;
            }
        }
    }
    str += "</StackPanel.Resources>";
    for (size_t n = rnd.Below(4); n > 0; n--)
    {
        str += "<Button";
        if (rnd.Below(3))
            str += " Content='" + Reference(nChain) + "'";
        if (rnd.Below(3) == 0)
            str += " Style='{StaticResource s}'";
        str += "/>";
    }
    str += "</StackPanel>";
    for (size_t d = 0; d < nOuter; d++)
        str += "</StackPanel>";
    return str;
}

void SpliceMarkup(CFuzzBytes& rInput)
{
    CFuzzByteRandom rnd(rInput.data(), rInput.size(), 1);
    std::string str(rInput.begin(), rInput.end());
    for (size_t nChanges = rnd.Below(3) == 0 ? 0 : 1 + rnd.Below(3); nChanges > 0; nChanges--)
    {
        size_t nAt = rnd.Below(str.size() + 1);
        switch (rnd.Below(8))
        {
        case 0:
        case 1: // a piece of markup syntax
            str.insert(nAt, s_fragments[rnd.Below(_countof(s_fragments))]);
            break;
        case 2: // a piece of a seed
        {
            std::string strOther = s_seeds[rnd.Below(_countof(s_seeds))];
            size_t nFrom = rnd.Below(strOther.size());
            str.insert(nAt, strOther.substr(nFrom, rnd.Below(strOther.size() - nFrom + 1)));
            break;
        }
        case 3: // a long name in a tag, an attribute, an entity or an instruction
        {
            std::string strName(100 + rnd.Below(2000), (char)('a' + rnd.Below(26)));
            const char* const forms[] = {"<%s>", "<a %s='v'>", "&%s;", "</%s>", "<a x='%s'>", "<?%s?>"};
            std::string strForm = forms[rnd.Below(_countof(forms))];
            strForm.replace(strForm.find("%s"), 2, strName);
            str.insert(nAt, strForm);
            break;
        }
        case 4: // deep nesting, on either side of the builder's limit
        {
            size_t nDepth = 10 + rnd.Below(3000);
            std::string strOpen, strClose;
            for (size_t d = 0; d < nDepth; d++)
            {
                strOpen += "<Span>";
                strClose += "</Span>";
            }
            str.insert(nAt, strOpen + "x" + (rnd.Below(2) ? strClose : ""));
            break;
        }
        case 5: // nested markup extensions in an attribute, on either side of their limit
        {
            size_t nDepth = 1 + rnd.Below(rnd.Below(2) ? 32 : 5000);
            std::string strValue;
            for (size_t d = 0; d < nDepth; d++)
                strValue += "{StaticResource ";
            strValue += "k" + std::string(rnd.Below(4) ? nDepth : rnd.Below(nDepth + 1), '}');
            str.insert(nAt, "<TextBlock Tag='" + strValue + "'>x</TextBlock>");
            break;
        }
        case 6: // elements given out as resources: in place of the text, or after the end of a tag
        {
            std::string strResources = ElementResources(rnd);
            if (rnd.Below(4) == 0)
                str = strResources;
            else
            {
                size_t nTagEnd = str.find('>', nAt);
                str.insert(nTagEnd == std::string::npos ? str.size() : nTagEnd + 1, strResources);
            }
            break;
        }
        default: // a long comment, CDATA section or instruction, possibly unterminated
        {
            const char* const opens[] = {"<!--", "<![CDATA[", "<?"};
            const char* const closes[] = {"-->", "]]>", "?>"};
            size_t nKind = rnd.Below(3);
            std::string strBody(1000 + rnd.Below(3000), "-]? x"[rnd.Below(5)]);
            str.insert(nAt, std::string(opens[nKind]) + strBody + (rnd.Below(4) ? closes[nKind] : ""));
            break;
        }
        }
    }
    if (str.size() >= kMaxInput)
        str.resize(kMaxInput - 1);
    rInput.assign(str.begin(), str.end());
}

bool IsKnownTokenizerError(LPCWSTR lpszMessage)
{
    static const LPCWSTR s_messages[] = {
        L"Unexpected end of file has occurred.",
        L"Unexpected token. The expected token is '>'",
        L"'>' is an unexpected token. The expected token is '='",
        L"'<' is an unexpected token. The expected token is '='",
        L"Unexpected token. The expected token is '='",
        L"Unexpected token. The expected token is '\"' or '''",
    };
    for (LPCWSTR lpsz : s_messages)
    {
        if (wcscmp(lpsz, lpszMessage) == 0)
            return true;
    }
    return false;
}

// Inputs are copied to end right before a page that may not be touched.
BYTE* GuardPage()
{
    static BYTE* s_pGuard = NULL;
    if (s_pGuard == NULL)
    {
        SYSTEM_INFO si;
        ::GetSystemInfo(&si);
        size_t nArea = (kMaxInput + 1 + si.dwPageSize - 1) / si.dwPageSize * si.dwPageSize;
        BYTE* pArea = (BYTE*)::VirtualAlloc(NULL, nArea + si.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD dwOld = 0;
        if (pArea == NULL || !::VirtualProtect(pArea + nArea, si.dwPageSize, PAGE_NOACCESS, &dwOld))
            throw std::runtime_error("cannot set up the guarded input area");
        s_pGuard = pArea + nArea;
    }
    return s_pGuard;
}

// One context for the run, with a hidden owner window, and a small drawing surface.
struct CEngine
{
    HWND hwndOwner;
    CQKVMarkupContext* pContext;
    HDC hdcDraw;

    CEngine()
    {
        hwndOwner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
        pContext = QKVMarkupCreateContext(hwndOwner);
        hdcDraw = ::CreateCompatibleDC(NULL);
        ::SelectObject(hdcDraw, Create32BitDIBSection(hdcDraw, 140, 80, NULL));
    }
};

CEngine& Engine()
{
    static CEngine s_engine;
    return s_engine;
}

void Tokenize(const BYTE* pInput, const BYTE* pEnd, CFuzzByteRandom& rnd)
{
    CQKVMarkupParser parser;
    parser.SetInput(pInput, pEnd);
    parser.SetCodePage(rnd.Below(2) ? CP_UTF8 : 0);
    if (rnd.Below(2))
        parser.SkipToFirstTag();
    const size_t nSwitchAt = rnd.Below(4) == 0 ? rnd.Below(40) : (size_t)-1;
    for (size_t nToken = 0;; nToken++)
    {
        if (nToken == nSwitchAt)
            parser.SetCodePage(CP_UTF8);
        int nCode = parser.GetToken();
        if (nCode < qkvMarkupTokenError || nCode > qkvMarkupTokenPIEnd)
            throw std::runtime_error("unknown token code");
        if (wcslen(parser.GetTagName()) > CQKVMarkupParser::nMaxNameLength ||
            wcslen(parser.GetAttributeName()) > CQKVMarkupParser::nMaxNameLength)
            throw std::runtime_error("a name longer than its buffer");
        if (nCode == qkvMarkupTokenError)
        {
            if (!IsKnownTokenizerError(parser.GetValue()))
                throw std::runtime_error("unknown tokenizer error text");
            return;
        }
        if (nCode == qkvMarkupTokenEof)
            return;
    }
}

FuzzLoad LoadMarkup(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const size_t nSize = std::min(input.size(), kMaxInput);
    CFuzzByteRandom rnd(input.data(), nSize, 2);
    BYTE* pGuard = GuardPage();
    BYTE* pInput = pGuard - nSize;
    if (nSize)
        memcpy(pInput, input.data(), nSize);
    Tokenize(pInput, pGuard, rnd);

    // The same bytes through the whole engine, NUL-terminated right before the guard page.
    BYTE* pText = pGuard - nSize - 1;
    memmove(pText, pInput, nSize);
    pText[nSize] = 0;
    CEngine& engine = Engine();
    CQKVMarkupUIElement* pRoot = QKVMarkupParseText(engine.pContext, (LPCSTR)pText);
    if (pRoot == NULL)
    {
        // The context keeps no error text: a builder of our own reads the bytes again for it, and a
        // refusal must come with one.
        CQKVMarkupParser parser;
        parser.SetInput((LPCSTR)pText);
        CQKVMarkupBuilder builder(engine.pContext);
        CQKVMarkupUIElement* pAgain = builder.Parse(&parser);
        if (pAgain)
        {
            pAgain->Release();
            throw std::runtime_error("a second build of the same bytes made a tree");
        }
        if (builder.GetErrorText()[0] == 0)
            throw std::runtime_error("no tree and no error text");
        if (FuzzVerbose())
            fprintf(stderr, "parse error: %ls\n", builder.GetErrorText());
        return FuzzRefusedUnless(engine.pContext->GetRefCount() == 1);
    }

    static const int s_sizes[] = {INT_MAX, 0, 1, 17, 64, 300, 1073741824};
    SIZE szFirst = QKVMarkupMeasureElement(pRoot, s_sizes[rnd.Below(_countof(s_sizes))],
                                           s_sizes[rnd.Below(_countof(s_sizes))]);
    RECT rc = {(LONG)rnd.Below(8), (LONG)rnd.Below(8), 8 + (LONG)rnd.Below(120), 8 + (LONG)rnd.Below(60)};
    QKVMarkupRenderElement(pRoot, engine.hdcDraw, &rc);
    static const UINT s_messages[] = {WM_MOUSEMOVE,     WM_MOUSEMOVE,   WM_MOUSEMOVE, WM_LBUTTONDOWN,
                                      WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                                      WM_SETCURSOR,     WM_MOUSEWHEEL,  WM_MOUSELEAVE, WM_CAPTURECHANGED};
    for (size_t nMessages = rnd.Below(12); nMessages > 0; nMessages--)
    {
        LRESULT lResult = 0;
        LPARAM lParam = MAKELPARAM((int)rnd.Below(140) - 10, (int)rnd.Below(80) - 10);
        UINT message = s_messages[rnd.Below(_countof(s_messages))];
        // A press on a scroll bar tracks in a loop of its own until the button goes up: it finds the
        // release waiting.
        BOOL bPress = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
        if (bPress)
            ::PostMessageW(engine.hwndOwner, WM_LBUTTONUP, 0, lParam);
        QKVMarkupRelayMessage(pRoot, message, MAKEWPARAM(0, 120), lParam, &lResult);
        MSG msg;
        while (bPress && ::PeekMessageW(&msg, engine.hwndOwner, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        {
        }
    }
    QKVMarkupRenderElement(pRoot, engine.hdcDraw, &rc); // after what the mouse changed
    if (FuzzVerbose())
        fprintf(stderr, "built; measured %ld x %ld\n", szFirst.cx, szFirst.cy);
    QKVMarkupReleaseElement(&pRoot);
    if (engine.pContext->GetRefCount() != 1)
        throw std::runtime_error("a released tree left references to the context behind");
    rSaved.assign(input.begin(), input.begin() + nSize);
    return fuzzOpened;
}
} // namespace

static const CFuzzTarget s_targets[] = {
    {"markup", Seeds, LoadMarkup, SpliceMarkup},
};

int wmain(int argc, wchar_t** argv)
{
    return FuzzMain(argc, argv, s_targets, _countof(s_targets));
}
