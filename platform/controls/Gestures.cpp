/*
 * Implements the touch settings' streaming and copying, the swipe recognizer, and the gesture
 * manager's bindings. A recognizer is fed Start at the press, Move for each drag point, and Finish
 * at the release, which answers sgiRight when the net path from press to release is a swipe. The
 * manager keeps at most one binding per control and gesture ID. It watches both the control and
 * the action through free notifications, so removing either drops or clears the bindings that use
 * it. Bindings are stored by name; on reading, the names wait in FStored until Loaded resolves
 * them among the owner's components.
 */
#include "platform/controls/Gestures.h"

#include "platform/classes/Streaming.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Controls.h"
#include "platform/win/PlatformFacts.h"

#include <algorithm>
#include <cstdlib>

namespace dcs {

namespace {
// The names follow TInteractiveGestureOption's order, so name i stands for bit i of the stored
// set.
const TEnumInfo kInteractiveGestureOptions {"TInteractiveGestureOption",
                                            {"igoPanSingleFingerHorizontal", "igoPanSingleFingerVertical",
                                             "igoPanInertia", "igoPanGutter", "igoParentPassthrough"}};
}  // namespace

void TTouchManager::DeclareProperties(TClassBuilder<TTouchManager>& P)
{
    // The declared default is the same all-options-on value the field starts with.
    P.Set("InteractiveGestureOptions", "TInteractiveGestureOptions", kInteractiveGestureOptions,
          &TTouchManager::FInteractiveGestureOptions, &TTouchManager::SetInteractiveGestureOptions)
        .Default(kDefaultInteractiveGestureOptions);
}

void TTouchManager::Assign(TPersistent* Source)
{
    // Only another touch manager is copied here; any other source goes to TPersistent::Assign.
    if (auto* t = As<TTouchManager>(Source)) {
        FInteractiveGestureOptions = t->FInteractiveGestureOptions;
        return;
    }
    TPersistent::Assign(Source);
}

// 60 pixels at 96 DPI, scaled by the horizontal DPI with integer division: at 144 DPI this is
// 144*60/96 = 90, and at 120 DPI it is 75.
int TGestureRecognizer::SwipeDistance() { return PlatformFacts().DpiX * 60 / 96; }

void TGestureRecognizer::Start(TPoint P)
{
    FTracking = true;
    // Both points start at the press, so a Finish at the same spot measures dx = 0 and is no
    // swipe.
    FStart = FLast = P;
}

void TGestureRecognizer::Move(TPoint P)
{
    // Moves while no press is tracked are ignored.
    if (FTracking)
        FLast = P;
}

bool TGestureRecognizer::IsSwipe() const
{
    // Only the net displacement from start to last point counts, not the path between. dx keeps
    // its sign, so a leftward drag fails the first test, while dy is absolute. At 96 DPI, (0,0) to
    // (80,35) is a swipe (80 >= 60 and 70 <= 80); (0,0) to (80,45) is not (90 > 80).
    int dx = FLast.X - FStart.X, dy = std::abs(FLast.Y - FStart.Y);
    return FTracking && dx >= SwipeDistance() && dy * 2 <= dx;
}

int TGestureRecognizer::Finish(TPoint P)
{
    // The release point becomes the last point before the path is judged.
    Move(P);
    bool swipe = IsSwipe();
    // Tracking ends whatever the answer, so IsSwipe is false until the next Start.
    FTracking = false;
    return swipe ? sgiRight : 0;
}

TGestureManager::~TGestureManager() = default;

void TGestureManager::RegisterGesture(TControl* Control, int GestureID, TBasicAction* Action)
{
    // Registering the same control and gesture again replaces the earlier binding.
    std::erase_if(FBindings, [&](const TBinding& b) { return b.Control == Control && b.GestureID == GestureID; });
    FBindings.push_back({Control, GestureID, Action});
    // The free notifications make Notification run when the control or action is destroyed, so no
    // binding keeps a pointer to it.
    Control->FreeNotification(this);
    if (Action)
        Action->FreeNotification(this);
    // The control is given this manager as its own.
    Control->SetGestureManager(this);
}

void TGestureManager::UnregisterControl(TControl* Control)
{
    // Removes every gesture of Control, whatever its action.
    std::erase_if(FBindings, [&](const TBinding& b) { return b.Control == Control; });
}

// Action is written on both paths. It is null when there is no binding and also when the binding
// reaches OnGesture; only the return value tells these apart.
bool TGestureManager::FindGesture(TControl* Control, int GestureID, TBasicAction*& Action) const
{
    for (const auto& b : FBindings)
        if (b.Control == Control && b.GestureID == GestureID) {
            Action = b.Action;
            return true;
        }
    Action = nullptr;
    return false;
}

void TGestureManager::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Only removals change the bindings.
    if (Operation != TOperation::opRemove)
        return;
    // A destroyed control loses its bindings. A destroyed action leaves its bindings in place with
    // a null action, so those gestures reach OnGesture instead.
    std::erase_if(FBindings, [&](const TBinding& b) { return b.Control == AComponent; });
    for (auto& b : FBindings)
        if (b.Action == AComponent)
            b.Action = nullptr;
}

namespace {
// The stored names of the gestures this manager knows.
constexpr struct {
    int ID;
    const char* Name;
} kGestureNames[] = {{sgiRight, "sgiRight"}};
}  // namespace

void TGestureManager::DefineProperties(TFiler& Filer)
{
    TComponent::DefineProperties(Filer);
    // Reading replaces whatever FStored held. Each entry is a nested list of three identifiers:
    // control, gesture and action.
    auto read = [this](TReader& R) {
        FStored.clear();
        R.ReadListBegin();
        while (!R.EndOfList()) {
            R.ReadListBegin();
            TStoredBinding b;
            b.Control = R.ReadIdent();
            const std::string gesture = R.ReadIdent();
            // 0 is the recognizer's "no gesture" answer, so here it marks a name not found in
            // kGestureNames.
            b.GestureID = 0;
            for (const auto& g : kGestureNames)
                if (gesture == g.Name)
                    b.GestureID = g.ID;
            if (b.GestureID == 0)
                throw EReadError("Unknown gesture " + gesture + " in " + Name() + ".GestureData");
            b.Action = R.ReadIdent();
            // "nil" stands for no action and is kept as an empty string.
            if (b.Action == "nil")
                b.Action.clear();
            R.ReadListEnd();
            // Only names are kept at this point, since the components they name may not have been
            // read yet.
            FStored.push_back(std::move(b));
        }
        R.ReadListEnd();
    };
    auto write = [this](TWriter& W) {
        W.WriteListBegin();
        // Writing goes from the live bindings, by component name, in the order they were
        // registered.
        for (const TBinding& b : FBindings) {
            W.WriteListBegin();
            W.WriteIdent(b.Control->Name());
            const char* gesture = nullptr;
            for (const auto& g : kGestureNames)
                if (b.GestureID == g.ID)
                    gesture = g.Name;
            // An ID without a stored name fails the write instead of writing something the reader
            // would refuse.
            if (!gesture)
                throw EWriteError("Gesture " + std::to_string(b.GestureID) + " of " + Name() + " has no stored name");
            W.WriteIdent(gesture);
            W.WriteIdent(b.Action ? b.Action->Name() : std::string("nil"));
            W.WriteListEnd();
        }
        W.WriteListEnd();
    };
    // The property is written only when there is at least one binding.
    Filer.DefineProperty("GestureData", read, write, !FBindings.empty());
}

void TGestureManager::Loaded()
{
    TComponent::Loaded();
    // FStored is taken and emptied before registering, so the same stored bindings are not
    // registered twice.
    std::vector<TStoredBinding> stored = std::move(FStored);
    FStored.clear();
    TComponent* owner = Owner();
    for (const TStoredBinding& b : stored) {
        // Names are looked up among the owner's components; without an owner, every stored binding
        // fails.
        auto* control = owner ? As<TControl>(owner->FindComponent(b.Control)) : nullptr;
        if (!control)
            throw EComponentError(Name() + ": no control " + b.Control + " for a stored gesture");
        TBasicAction* action = nullptr;
        if (!b.Action.empty()) {
            action = owner ? As<TBasicAction>(owner->FindComponent(b.Action)) : nullptr;
            if (!action)
                throw EComponentError(Name() + ": no action " + b.Action + " for a stored gesture");
        }
        // Each binding goes through RegisterGesture, so free notifications and the control's
        // manager are set up as for bindings made in code.
        RegisterGesture(control, b.GestureID, action);
    }
}

}  // namespace dcs
