#include "components/audio/SGNotifyThread.h"

#include "components/audio/buffers/SGInternalStore.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace dcs {

// --------------------------------------------------------------------- TSGNotifyThread

TSGNotifyThread::TSGNotifyThread(const TComponent* AOwner, TNotifyEvent AOnNotify)
    : TCKThread(OwnerThreadName(AOwner, "TSGNotifyThread")), FOnNotify(std::move(AOnNotify))
{
    SetPriority(tpHighest);
}

TSGNotifyThread::~TSGNotifyThread() { Terminate(); }

void TSGNotifyThread::Notify()
{
    FSemaphore.Release(1);  // a full semaphore drops the request
}

void TSGNotifyThread::Execute()
{
    while (!Terminated()) {
        FSemaphore.WaitFor(INFINITE);
        if (Terminated())
            break;
        if (FOnNotify)
            FOnNotify(this);
    }
}

// ------------------------------------------------------------------- TSGMainWindowNode

namespace {
// The node, its count and its list, and the handlers running now: notifiers are made and
// freed on any thread that makes or frees a component (a generator has one).
std::mutex gNodeMutex;
std::condition_variable gHandlerEnded;
TSGMainWindowNode* gNode = nullptr;
int gNotifyCount = 0;
uint64_t gNextNotifyId = 1;
// The handlers running now, by their notifier's id: how many, and on which thread. Kept
// apart from the notifiers, as a handler may free its own.
struct TRunning {
    int Calls = 0;
    std::thread::id Thread;
};
std::map<uint64_t, TRunning> gRunning;
}  // namespace

TSGMainWindowNode::TSGMainWindowNode()
{
    FWindowHandle = AllocateHWnd([this](TMessage& Msg) { WndProc(Msg); });
}

TSGMainWindowNode::~TSGMainWindowNode() { DeallocateHWnd(FWindowHandle); }

void TSGMainWindowNode::AddReff(TSGMainThreadNotify* ANotifyItem)
{
    if (gNotifyCount == 0)
        gNode = new TSGMainWindowNode;
    gNode->FNotifyList[ANotifyItem->FId] = ANotifyItem;
    ++gNotifyCount;
}

void TSGMainWindowNode::RemoveReff(TSGMainThreadNotify* ANotifyItem)
{
    --gNotifyCount;
    gNode->FNotifyList.erase(ANotifyItem->FId);
    if (gNotifyCount == 0) {
        delete gNode;
        gNode = nullptr;
    }
}

HWND TSGMainWindowNode::GetHandle() { return gNode ? gNode->FWindowHandle : 0; }

void TSGMainWindowNode::WndProc(TMessage& Msg)
{
    if (Msg.Msg != TSGMainThreadNotify::WM_MAINTHREADNOTIFY) {
        Msg.Result = DefWindowProc(FWindowHandle, Msg.Msg, Msg.WParam, Msg.LParam);
        return;
    }
    Msg.Result = 0;
    const uint64_t id = uint64_t(Msg.WParam);
    TSGMainThreadNotify* item;
    TNotifyEvent handler;
    {
        std::lock_guard g(gNodeMutex);
        auto it = FNotifyList.find(id);
        if (it == FNotifyList.end())
            return;  // its notifier was destroyed after posting
        item = it->second;
        handler = item->FOnNotify;
        TRunning& running = gRunning[id];
        if (running.Calls++ == 0)
            running.Thread = std::this_thread::get_id();
    }
    item->FSignaled.store(false);
    if (handler)
        handler(item);
    // The handler may have freed this node (with the last notifier), and its own notifier:
    // neither is touched any more.
    {
        std::lock_guard g(gNodeMutex);
        auto it = gRunning.find(id);
        if (--it->second.Calls > 0)
            return;
        gRunning.erase(it);
    }
    gHandlerEnded.notify_all();
}

// ----------------------------------------------------------------- TSGMainThreadNotify

TSGMainThreadNotify::TSGMainThreadNotify(TNotifyEvent AOnNotify)
{
    std::lock_guard g(gNodeMutex);
    FId = gNextNotifyId++;
    TSGMainWindowNode::AddReff(this);
    FWindow = TSGMainWindowNode::GetHandle();
    FOnNotify = std::move(AOnNotify);
}

TSGMainThreadNotify::~TSGMainThreadNotify()
{
    std::unique_lock l(gNodeMutex);
    // No handler starts any more; one running on the window's thread ends first, unless
    // it is this thread's own (a handler that frees its notifier), and only then may the
    // window go with the last notifier.
    gNode->FNotifyList.erase(FId);
    gHandlerEnded.wait(l, [this] {
        auto it = gRunning.find(FId);
        return it == gRunning.end() || it->second.Thread == std::this_thread::get_id();
    });
    TSGMainWindowNode::RemoveReff(this);
}

void TSGMainThreadNotify::Notify(bool ForcePost)
{
    if (GetCurrentThreadId() == MainThreadID() && !ForcePost) {
        FSignaled.store(false);
        if (FOnNotify)
            FOnNotify(this);
        return;
    }
    if (FSignaled.exchange(true))
        return;  // a message is pending: requests coalesce until it is handled
    if (!PostMessage(FWindow, WM_MAINTHREADNOTIFY, WPARAM(FId), 0))
        FSignaled.store(false);
}

}  // namespace dcs
