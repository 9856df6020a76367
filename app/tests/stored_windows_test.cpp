// The two windows as their stored layouts make them: every component by name, class and
// parent, its text, its event bindings by handler name and its pictures (the committed
// artwork, in its own file format); and nothing visual beside what the layouts hold.
#include "app/tests/PainFormFixture.h"
#include "testing/ControlTree.h"

#include "platform/classes/Resources.h"
#include "platform/classes/TextForm.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Gestures.h"
#include "platform/controls/GraphicFormats.h"
#include "ui/controls/SmoothLabel.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace dcs {
namespace {

using apptest::PainFormTest;
namespace fs = std::filesystem;

// An event property of a component paired with the name of the handler method it must be bound to.
// A null Handler, or one equal to the row's name, is filled in by NameHandlers before the table is
// checked.
struct TEvent {
    const char* Property;
    const char* Handler;
};

// One row of what a stored layout must produce. Each optional field left null skips its check, so
// a row with only Name and Class checks just that the component exists with that class.
struct TStoredComponent {
    std::string Name;
    const char* Class;
    // For a control, null means it must sit directly on the window: ExpectStored compares against
    // the window's own name.
    const char* Parent = nullptr;  // the control's parent, null for the window or none
    const char* Text = nullptr;    // caption or text, when the component shows one
    std::vector<TEvent> Events {};
    // Compared byte for byte with PictureFile, read from under DCS_ARTWORK.
    const char* Picture = nullptr;      // the property that holds a picture
    const char* PictureFile = nullptr;  // its bytes: a file of the committed artwork
};

// Reads the whole file as raw bytes. A file that cannot be opened yields no bytes, the same as a
// picture property with nothing in it.
std::vector<uint8_t> FileBytes(const fs::path& APath)
{
    std::ifstream f(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The encoded bytes a stored picture holds, whatever kind of picture it is.
std::vector<uint8_t> PictureBytes(TComponent* AComponent, const std::string& AProperty)
{
    // The property is fetched as an object and its kind is tested in this order; the first kind it
    // matches decides how its bytes are taken.
    TObject* picture = GetObjectProp(*AComponent, AProperty);
    if (auto* p = As<smooth::TSmGDIPPicture>(picture))
        return p->Data();
    // A picture holding no graphic gives an empty vector rather than failing.
    if (auto* p = As<TPicture>(picture))
        return p->Graphic() ? p->Graphic()->SaveToBytes() : std::vector<uint8_t> {};
    if (auto* g = As<TGraphic>(picture))
        return g->SaveToBytes();
    // A non-fatal failure, then empty bytes, so the caller's comparison against the file fails as
    // well and names the property.
    ADD_FAILURE() << AComponent->Name() << "." << AProperty << " is no picture";
    return {};
}

// The text a component shows. A smooth label keeps its text in a Caption object, so it is read
// through that; any other component uses a published string Caption property, and one without such
// a property shows "".
std::string ShownText(TComponent* AComponent)
{
    if (auto* label = As<smooth::TSmoothLabel>(AComponent))
        return label->Caption()->Text();
    const TPropInfo* caption = AComponent->ClassType()->FindProperty("Caption");
    return caption && caption->Kind == TTypeKind::tkString ? GetStrProp(*AComponent, "Caption") : std::string();
}

// Checks each row of the table against the window as read from its stored layout. A missing
// component stops the rest of the table: the ASSERT returns from this function.
void ExpectStored(TComponent& AWindow, const std::vector<TStoredComponent>& ATable)
{
    for (const TStoredComponent& row : ATable) {
        SCOPED_TRACE(row.Name);
        // The window is not among its own components, so a row carrying the window's name checks
        // the window itself.
        TComponent* c = row.Name == AWindow.Name() ? &AWindow : AWindow.FindComponent(row.Name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName(), row.Class);
        // Only controls other than the window have a parent. Timers, action managers and other
        // non-visual rows skip this check whatever their Parent field holds.
        if (auto* control = As<TControl>(c); control && c != &AWindow) {
            ASSERT_NE(control->Parent(), nullptr);
            EXPECT_EQ(control->Parent()->Name(), row.Parent ? row.Parent : AWindow.Name());
        }
        if (row.Text) {
            EXPECT_EQ(ShownText(c), row.Text);
        }
        // Each listed event must be bound to the method of exactly that name.
        for (const TEvent& e : row.Events)
            EXPECT_EQ(c->MethodName(e.Property), e.Handler) << e.Property;
        // Stored pictures must equal the committed artwork byte for byte, in its own file format,
        // not a re-encoding of it.
        if (row.Picture) {
            EXPECT_EQ(PictureBytes(c, row.Picture), FileBytes(fs::path(DCS_ARTWORK) / row.PictureFile)) << row.Picture;
        }
    }
}

// Every control of the window, as owned components and as the window's control tree, is
// an object of its stored layout.
void ExpectOnlyStoredControls(TCustomForm& AWindow)
{
    // The window's stored resource, turned from its binary form into the text form. Each object
    // there appears on a line such as "  object pgr1: TSmoothTabPager", so names can be read out
    // line by line.
    const std::string text = [&] {
        const std::string data = ComponentResourceData(AWindow.ClassName());
        TMemoryStream s;
        s.WriteBuffer(data.data(), int64_t(data.size()));
        s.SetPosition(0);
        return ObjectBinaryToText(s);
    }();
    std::set<std::string> stored;
    // Lines naming an object of the plain form "object Name: Class"; group 1 is the name. Lines of
    // any other form add nothing to the set.
    const std::regex object(R"(^\s*object (\w+): \w+$)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::smatch m; std::regex_match(line, m, object))
            stored.insert(m[1]);
    // Owned components that are controls must be stored objects; owned non-visual ones are not
    // checked here.
    for (int i = 0; i < AWindow.ComponentCount(); ++i)
        if (As<TControl>(AWindow.Components(i))) {
            EXPECT_TRUE(stored.count(AWindow.Components(i)->Name())) << AWindow.Components(i)->Name();
        }
    // The control tree is walked too, so a control placed on the window but owned by something
    // else still has to be a stored object.
    apptest::ForEachControl(AWindow, [&](TControl* C, TWinControl* P) {
        EXPECT_TRUE(stored.count(C->Name())) << C->Name() << " on " << P->Name();
    });
}

// The expected table for the main window. The rows that differ are written out by hand; the groups
// that repeat, such as the sliders, the preset pages and the audio graph, are generated below.
std::vector<TStoredComponent> MainWindowComponents()
{
    std::vector<TStoredComponent> t {
        {"Form1",
         "TForm1",
         nullptr,
         "Dorvaquent Control System 2.0",
         {{"OnCreate", "FormCreate"}, {"OnClose", "FormClose"}},
         "Icon",
         "window/dorvaquent.ico"},
        {"pgr1", "TSmoothTabPager"},
        {"SXPage", "TSmoothTabPage", "pgr1", "Auto "},
        {"pgManual", "TSmoothTabPage", "pgr1", "Manual "},
        {"pgGeneral",
         "TSmoothTabPage",
         "pgr1",
         "Essentials  ",
         {{"OnShow", "pgGeneralShow"}, {"OnExit", "pgGeneralExit"}}},
        {"pgSports", "TSmoothTabPage", "pgr1", "Sports   ", {{"OnShow", "pgSportsShow"}, {"OnExit", "pgSportsExit"}}},
        {"pgMed", "TSmoothTabPage", "pgr1", "Medical   ", {{"OnShow", "pgMedShow"}, {"OnExit", "pgMedExit"}}},
        {"pgAbout", "TSmoothTabPage", "pgr1", "About "},
        {"pgExit", "TSmoothTabPage", "pgr1", "Exit   ", {{"OnShow", "pgExitShow"}}},
        // Auto page.
        {"ledSXTime", "TSmoothLedLabel", "SXPage"},
        {"Label10", "TLabel", "SXPage", "Set Time (Minutes)"},
        {"tbSXTime",
         "TSmoothTrackBar",
         "SXPage",
         nullptr,
         {{"OnPositionChanging", "tbSXTimePositionChanging"}, {"OnPositionChanged", "tbSXTimePositionChanged"}}},
        {"lblSXInfo", "TLabel", "SXPage", "Tap the body section to target. "},
        {"Label11", "TLabel", "SXPage", "Swipe RIGHT to target whole body."},
        {"Label15", "TLabel", "SXPage", "Intensity"},
        {"Panel1", "TPanel", "SXPage"},
        {"imSXHead", "TImage", "Panel1", nullptr, {{"OnClick", "imSXHeadClick"}}, "Picture", "data/SXHeadOn.jpg"},
        {"imSXBody",
         "TImage",
         "Panel1",
         nullptr,
         {{"OnClick", "imSXBodyClick"}, {"OnGesture", "imSXBodyGesture"}},
         "Picture",
         "data/SXBodyOn.jpg"},
        {"imSXLegs", "TImage", "Panel1", nullptr, {{"OnClick", "imSXLegsClick"}}, "Picture", "data/SXLegsOn.jpg"},
        {"btnSXStart",
         "TSmoothButton",
         "SXPage",
         "Start Body Session",
         {{"OnClick", "btnSXStartClick"}},
         "Picture",
         "window/start.png"},
        {"btnSXStop", "TSmoothButton", "SXPage", "Stop", {{"OnClick", "btnSXStopClick"}}, "Picture", "window/stop.jpg"},
        {"btnZanter", "TSmoothButton", "SXPage", "Start Zanterhol", {{"OnClick", "btnZanterClick"}}},
        {"btnOsmer", "TSmoothButton", "SXPage", "Start Osmerlaine", {{"OnClick", "btnOsmerClick"}}},
        {"btnUltra",
         "TSmoothToggleButton",
         "SXPage",
         "Ultra",
         {{"OnClick", "btnUltraClick"}},
         "PictureDown",
         "window/intensity-ultra.png"},
        {"btnHigh",
         "TSmoothToggleButton",
         "SXPage",
         "High",
         {{"OnClick", "btnHighClick"}},
         "PictureDown",
         "window/intensity-high.png"},
        {"btnMedium",
         "TSmoothToggleButton",
         "SXPage",
         "Medium",
         {{"OnClick", "btnMediumClick"}},
         "PictureDown",
         "window/intensity-medium.png"},
        {"btnLow",
         "TSmoothToggleButton",
         "SXPage",
         "Low",
         {{"OnClick", "btnLowClick"}},
         "PictureDown",
         "window/intensity-low.png"},
        // Manual page.
        {"ledManFreq", "TSmoothLedLabel", "pgManual"},
        {"Label14", "TLabel", "pgManual", "Set Frequency (Hz)"},
        {"Label12", "TLabel", "pgManual", "Plate Intensity"},
        {"ledPlateMan", "TSmoothLedLabel", "pgManual"},
        {"Label13", "TLabel", "pgManual", "Set Time (Minutes)"},
        {"ledTimeMan", "TSmoothLedLabel", "pgManual"},
        {"btnManStart",
         "TSmoothButton",
         "pgManual",
         "Start",
         {{"OnClick", "btnManStartClick"}},
         "Picture",
         "window/start.png"},
        {"btnManStop",
         "TSmoothButton",
         "pgManual",
         "Stop",
         {{"OnClick", "btnManStopClick"}},
         "Picture",
         "window/stop.jpg"},
        {"btnOsmerM", "TSmoothButton", "pgManual", "Start Osmerlaine", {{"OnClick", "btnOsmerMClick"}}},
        {"btnZanterM", "TSmoothButton", "pgManual", "Start Zanterhol", {{"OnClick", "btnZanterMClick"}}},
        // About page.
        {"SmoothLabel13", "TSmoothLabel", "pgAbout", "Dorvaquent Control Software"},
        {"lblVer", "TLabel", "pgAbout", "Software Version 2.0.2 "},
        {"btnUpdate", "TSmoothButton", "pgAbout", "Check for Updates", {{"OnClick", "btnUpdateClick"}}},
        {"btnWebsite", "TSmoothButton", "pgAbout", "Go to Dorvaquent Website", {{"OnClick", "btnWebsiteClick"}}},
        // What is not seen.
        {"tm1", "TTimer", nullptr, nullptr, {{"OnTimer", "tm1Timer"}}},
        {"tmEss", "TTimer", nullptr, nullptr, {{"OnTimer", "tmEssTimer"}}},
        {"tmSp", "TTimer", nullptr, nullptr, {{"OnTimer", "tmSpTimer"}}},
        {"tmMed", "TTimer", nullptr, nullptr, {{"OnTimer", "tmMedTimer"}}},
        {"tmMan", "TTimer", nullptr, nullptr, {{"OnTimer", "tmManTimer"}}},
        {"tmWB", "TTimer", nullptr, nullptr, {{"OnTimer", "tmWBTimer"}}},
        {"tmUB", "TTimer", nullptr, nullptr, {{"OnTimer", "tmUBTimer"}}},
        {"tmCore", "TTimer", nullptr, nullptr, {{"OnTimer", "tmCoreTimer"}}},
        {"tmLB", "TTimer", nullptr, nullptr, {{"OnTimer", "tmLBTimer"}}},
        {"FormResizer1", "TFormResizer"},
        {"ActionManager1", "TActionManager"},
        {"Action1", "TAction", nullptr, nullptr, {{"OnExecute", "Action1Execute"}}},
        {"GestureManager1", "TGestureManager"},
    };
    // Rows whose handler is given as their own name; NameHandlers turns each into, for example,
    // "tbSetManFreqPositionChanging" and "tbSetManFreqPositionChanged".
    for (auto [name, handler] : {std::pair {"tbSetManFreq", "tbSetManFreq"}, std::pair {"tbPlateMan", "tbPlateMan"},
                                 std::pair {"tbSetTimeMan", "tbSetTimeMan"}})
        t.push_back({name,
                     "TSmoothTrackBar",
                     "pgManual",
                     nullptr,
                     {{"OnPositionChanging", handler}, {"OnPositionChanged", handler}}});
    // The preset pages: one arrangement, their own names.
    struct TPresetPage {
        // The page every row generated for this entry is parented on.
        const char* Page;
        const char* SetTime[2];  // slider, label
        const char* Plate[2];
        const char* Audio[2];
        const char* Leds[3];  // time, plate, audio
        const char* Streaming;
        const char* Stop;
        const char* Pain;
        std::vector<std::pair<const char*, const char*>> Headings;
        std::vector<const char*> Toggles;
    };
    // The three preset pages share one arrangement and differ only in names and in their headings
    // and toggles.
    const TPresetPage pages[] = {
        {"pgGeneral",
         {"tbSetTime", "Label1"},
         {"tbPlate", "Label2"},
         {"tbAudio", "Label3"},
         {"ledTime", "ledPlate", "ledAudio"},
         "lblPreset",
         "btnStop",
         "btnPainOpen",
         {{"SmoothLabel1", "Energize"},
          {"SmoothLabel3", "Detox/Recovery"},
          {"SmoothLabel2", "Fitness"},
          {"SmoothLabel4", "Relax"}},
         {"btnDWarmUp", "btnStretchFlex", "btnMood", "btnFatigue", "btnLymph", "btnDetox", "btnConstipation", "btnPain",
          "btnWeight", "btnCore", "btnKids", "btnWomen", "btnMen", "btnOld", "btnMassage", "btnStretch", "btnStress",
          "btnCoolDown", "btnInsomnia"}},
        {"pgSports",
         {"tbSetTimeS", "Label7"},
         {"tbPlateS", "Label8"},
         {"tbAudioS", "Label9"},
         {"ledTimeS", "ledPlateS", "ledAudioS"},
         "lblSPreset",
         "btnStopS",
         "btnPainSports",
         {{"SmoothLabel9", "Loosen Up"},
          {"SmoothLabel11", "Conditioning"},
          {"SmoothLabel10", "Rehab"},
          {"SmoothLabel12", "Recovery"}},
         {"btnWarmupSports", "btnFlexibility", "btnWomenSp", "btnMenSp", "btnCoreSp", "btnUpperSp", "btnCoreSpRehab",
          "btnLowerSp", "btnMusclePainSp", "btnRelaxSp", "btnDynCoolSp"}},
        {"pgMed",
         {"tbSetTimeM", "Label4"},
         {"tbPlateM", "Label5"},
         {"tbAudioM", "Label6"},
         {"ledTimeM", "ledPlateM", "ledAudioM"},
         "lblMPreset",
         "btnStopM",
         "btnPainMedPage",
         {{"SmoothLabel5", "General"},
          {"SmoothLabel7", "Detox"},
          {"SmoothLabel6", "Exercise"},
          {"SmoothLabel8", "Rehab"}},
         {"btnBoneMed", "btnConstipationMed", "btnMoodMed", "btnLymphaticMed", "btnChemDetox", "btnEdema",
          "btnWarmupMed", "btnExerciseMed", "btnWeightMed", "btnStretchMed", "btnCoolDownMed", "btnRecoveryMed",
          "btnPainMed", "btnBackProb", "btnKneePain", "btnJointPain"}},
    };
    // Per page: three slider and label pairs, three LEDs, the streaming label, the stop and pain
    // buttons, the headings and the toggles. The slider, stop-button and toggle handlers are left
    // null so that NameHandlers names them after their own components.
    for (const TPresetPage& p : pages) {
        // Label texts in the order SetTime, Plate, Audio; k walks them along with the loop below.
        const char* texts[] = {"Set Time (Minutes)", "Plate Intensity", "Audio Level"};
        int k = 0;
        // Each member is a two-element array that decays to a pointer: s[0] is the slider's name
        // and s[1] its label's.
        for (const auto* s : {p.SetTime, p.Plate, p.Audio}) {
            const std::string slider = s[0];
            t.push_back({slider,
                         "TSmoothTrackBar",
                         p.Page,
                         nullptr,
                         {{"OnPositionChanging", nullptr}, {"OnPositionChanged", nullptr}}});
            t.push_back({s[1], "TLabel", p.Page, texts[k++]});
        }
        for (const char* led : p.Leds)
            t.push_back({led, "TSmoothLedLabel", p.Page});
        // The streaming label is stored with empty text.
        t.push_back({p.Streaming, "TSmoothLabel", p.Page, ""});
        // Empty text and the stop picture. Its OnClick is named after the button, for example
        // "btnStopClick" on the Essentials page.
        t.push_back({p.Stop, "TSmoothButton", p.Page, "", {{"OnClick", nullptr}}, "Picture", "window/stop.jpg"});
        // All three pages' pain buttons are bound to the same handler, btnPainOpenClick.
        t.push_back({p.Pain, "TSmoothButton", p.Page, "Pain Management", {{"OnClick", "btnPainOpenClick"}}});
        for (auto [heading, text] : p.Headings)
            t.push_back({heading, "TSmoothLabel", p.Page, text});
        for (const char* toggle : p.Toggles)
            t.push_back({toggle, "TSmoothToggleButton", p.Page, nullptr, {{"OnClick", nullptr}}});
    }
    // The audio graph.
    for (int k = 1; k <= 20; ++k)
        for (const char* prefix : {"sg", "sgr"})
            t.push_back({prefix + std::to_string(k), "TAUSignalGen"});
    // Together with the 40 generators sg1 to sg20 and sgr1 to sgr20 made above, this gives 45
    // TAUSignalGen rows.
    for (const char* g : {"sgRes", "sg104", "sg338", "sgSX", "sgmL"})
        t.push_back({g, "TAUSignalGen"});
    // Rows of name and class alone: nothing else is checked for these, beyond a parent check if
    // one turns out to be a control.
    for (const char* m : {"mixer", "mixerRD", "mixSX", "mixMan", "mixLeft", "mixRight"})
        t.push_back({m, "TAUAudioMixer"});
    for (const char* o : {"out1", "outDR", "outSX", "outMan", "outLeft", "outRight"})
        t.push_back({o, "TAUAudioOut"});
    return t;
}

// Handlers named after their component: "<name>Click", "<name>PositionChanging" and so on.
void NameHandlers(std::vector<TStoredComponent>& ATable, std::deque<std::string>& AStorage)
{
    // Fills in each handler that is null or equal to the row's name as the row's name followed by
    // the property without its first two characters. For example, btnStop with OnClick gives
    // "btnStopClick", and tbPlate with OnPositionChanged gives "tbPlatePositionChanged".
    for (TStoredComponent& row : ATable)
        for (TEvent& e : row.Events)
            if (e.Handler == nullptr || std::string(e.Handler) == row.Name) {
                // The property name is assumed to begin with a two-character "On".
                AStorage.push_back(row.Name + std::string(e.Property).substr(2));
                // The row keeps only a pointer into AStorage. A deque's push_back leaves earlier
                // elements in place, so pointers taken before stay valid; AStorage must outlive
                // every use of the table.
                e.Handler = AStorage.back().c_str();
            }
}

TEST_F(PainFormTest, BothWindowsHoldEveryComponentOfTheirLayoutsAndNothingVisualBeside)
{
    // Both windows are made from their stored layouts before any row is checked.
    MakeBoth(false);
    std::vector<TStoredComponent> main = MainWindowComponents();
    // One storage for the handler names of both tables, kept alive until the end of the test.
    std::deque<std::string> names;
    NameHandlers(main, names);
    ExpectStored(*Form, main);

    // Rows with a null Parent must sit directly on Form2; only the two buttons are inside
    // SmoothPanel1.
    std::vector<TStoredComponent> pain {
        {"Form2", "TForm2", nullptr, "Body Pain", {{"OnCreate", "FormCreate"}}},
        {"imHead", "TImage", nullptr, nullptr, {{"OnClick", "imHeadClick"}}, "Picture", "data/HeadOff.jpg"},
        {"imBody", "TImage", nullptr, nullptr, {{"OnClick", "imBodyClick"}}, "Picture", "data/BodyOff.jpg"},
        {"imLegs", "TImage", nullptr, nullptr, {{"OnClick", "imLegsClick"}}, "Picture", "data/LegsOff.jpg"},
        {"lblBodySelect", "TLabel", nullptr, "Tap Body Section"},
        {"Label5", "TLabel", nullptr, "for Pain Area."},
        {"Label4", "TLabel", nullptr, "Pain Management"},
        {"tbSetTimePain",
         "TSmoothTrackBar",
         nullptr,
         nullptr,
         {{"OnPositionChanged", "tbSetTimePain"}, {"OnPositionChanging", "tbSetTimePain"}}},
        {"Label1", "TLabel", nullptr, "Set Time (Minutes)"},
        {"ledTimePain", "TSmoothLedLabel"},
        {"tbPlatePain",
         "TSmoothTrackBar",
         nullptr,
         nullptr,
         {{"OnPositionChanged", "tbPlatePain"}, {"OnPositionChanging", "tbPlatePain"}}},
        {"Label2", "TLabel", nullptr, "Plate Intensity"},
        {"ledPlatePain", "TSmoothLedLabel"},
        {"tbAudioPain",
         "TSmoothTrackBar",
         nullptr,
         nullptr,
         {{"OnPositionChanged", "tbAudioPain"}, {"OnPositionChanging", "tbAudioPain"}}},
        {"Label3", "TLabel", nullptr, "Audio Level"},
        {"ledAudioPain", "TSmoothLedLabel"},
        {"btnBodyPainStart", "TSmoothButton", nullptr, "Start Pain Relief", {{"OnClick", "btnBodyPainStartClick"}}},
        {"SmoothPanel1", "TSmoothPanel"},
        {"btnPainStop", "TSmoothButton", "SmoothPanel1", "Stop", {{"OnClick", "btnPainStopClick"}}},
        {"btnHome", "TSmoothButton", "SmoothPanel1", "Home", {{"OnClick", "btnHomeClick"}}},
        {"FormResizer1", "TFormResizer"},
        {"tmB", "TTimer", nullptr, nullptr, {{"OnTimer", "tmBTimer"}}},
    };
    // Names the pain sliders' handlers, for example "tbSetTimePainPositionChanged", before the
    // pain table is checked.
    NameHandlers(pain, names);
    ExpectStored(*Pain, pain);

    // The converse of the table checks: no control beyond those the stored layouts hold.
    ExpectOnlyStoredControls(*Form);
    ExpectOnlyStoredControls(*Pain);
}

// The Auto page's figure as stored: the body image's own touch options (the others keep
// the defaults), Action1 in ActionManager1's list, and the intensity handler the window
// publishes for a binding by name.
TEST_F(PainFormTest, TheAutoPageKeepsItsStoredTouchOptionsActionListAndIntensityHandler)
{
    Make();
    // The body image stores exactly these two gesture options as a bit set; everything else is
    // cleared.
    EXPECT_EQ(Form->imSXBody->Touch()->InteractiveGestureOptions(),
              (1u << igoPanSingleFingerVertical) | (1u << igoParentPassthrough));
    // The panel and the other two body images keep the default options, so only imSXBody stores
    // its own.
    for (TControl* c : std::initializer_list<TControl*> {Form->Panel1, Form->imSXHead, Form->imSXLegs})
        EXPECT_EQ(c->Touch()->InteractiveGestureOptions(), kDefaultInteractiveGestureOptions) << c->Name();
    auto* actions = As<TActionManager>(Form->FindComponent("ActionManager1"));
    ASSERT_NE(actions, nullptr);
    // Exactly one action in the manager, and it is the window's Action1.
    ASSERT_EQ(actions->ActionCount(), 1);
    EXPECT_EQ(actions->Actions(0), Form->Action1);

    // A slider owned by nothing and bound by method name to the window, to show that the window
    // publishes the handler under that name.
    TOwned<smooth::TSmoothTrackBar> selector(Create<smooth::TSmoothTrackBar>(nullptr));
    selector->SetMethodByName(*selector->ClassType()->FindProperty("OnPositionChanged"), Form,
                              "spIntensitySelectedValueChanged");
    // The handler is checked through the first channel of mixSX.
    auto* channel = Form->mixSX->Channels()->GetItem(0);
    // Position 3 sets the channel's coefficient to 0.3.
    selector->OnPositionChanged(selector.get(), 3);
    EXPECT_EQ(channel->Coefficient(), 0.3);
    // A position that is not a whole number is ignored, so the coefficient stays at 0.3.
    selector->OnPositionChanged(selector.get(), 1.5);  // no index: nothing changes
    EXPECT_EQ(channel->Coefficient(), 0.3);
}

}  // namespace
}  // namespace dcs
