/*
 * Holds one input's audio buffers in a deque under FSection. FCollectedSamples counts the frames
 * not yet taken, and FExtractOffset is how far into the front buffer taking has got. Push appends,
 * then trims frames from the front to stay within FCapacity. Pop and PopAdd first check that
 * enough frames are queued, then hand the work to Take, which walks the buffers front to back and
 * releases the ones it empties. PopAdd checks every buffer it would touch before taking any, so it
 * takes all the frames or none.
 */
#include "components/audio/AUSamplesQueue.h"

#include "components/audio/buffers/AUSampleRoutines.h"

#include "platform/classes/Streaming.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dcs {

uint32_t TAUSamplesQueue::Push(const IntfPtr<IAUAudioBuffer>& ABuffer)
{
    if (!ABuffer)
        return 0;
    TPNCriticalSectionLock lock(FSection);
    FCollectedSamples += ABuffer->GetSize();
    FList.push_back(ABuffer);
    uint32_t dropped = 0;
    // Example: capacity 100, with 80 frames queued whose front buffer has 50 frames and offset 10.
    // Pushing 60 makes 140, so the excess is 40 and the front has 40 available. The whole front
    // buffer is popped, 40 are dropped, and 100 remain.
    while (FCapacity && FCollectedSamples > FCapacity && !FList.empty()) {
        const uint32_t excess = FCollectedSamples - FCapacity;
        const uint32_t available = FList.front()->GetSize() - FExtractOffset;
        if (available <= excess) {
            FList.pop_front();
            FExtractOffset = 0;
            FCollectedSamples -= available;
            dropped += available;
        } else {
            // Only part of the front buffer goes, by moving the offset, so the next take starts
            // after the dropped frames.
            FExtractOffset += excess;
            FCollectedSamples -= excess;
            dropped += excess;
        }
    }
    return dropped;
}

void TAUSamplesQueue::SetCapacity(uint32_t AFrames)
{
    TPNCriticalSectionLock lock(FSection);
    FCapacity = AFrames;
}

template <class F> void TAUSamplesQueue::Take(uint32_t ANeeded, F&& APiece)
{
    uint32_t written = 0;
    while (written < ANeeded && !FList.empty()) {
        IntfPtr<IAUAudioBuffer>& oldest = FList.front();
        const uint32_t available = oldest->GetSize() - FExtractOffset;
        const uint32_t piece = std::min(available, ANeeded - written);
        // A piece is empty only for an empty buffer; that buffer is still popped below, because
        // piece equals available.
        if (piece)
            APiece(oldest.Get(), FExtractOffset, written, piece);
        written += piece;
        if (piece == available) {
            FList.pop_front();
            FExtractOffset = 0;
        } else {
            FExtractOffset += piece;
        }
    }
    // Subtracts ANeeded rather than written, which holds only because every caller checked
    // FCollectedSamples >= ANeeded, so the loop always delivers all ANeeded.
    FCollectedSamples -= ANeeded;
}

bool TAUSamplesQueue::Pop(IAUAudioBuffer* ATarget)
{
    TPNCriticalSectionLock lock(FSection);
    const uint32_t needed = ATarget->GetSize();
    // Nothing is taken when short, so the frames stay queued for a later call.
    if (FCollectedSamples < needed)
        return false;
    Take(needed, [&](IAUAudioBuffer* ASource, uint32_t AFrom, uint32_t ATo, uint32_t ACount) {
        ASource->CopyTo(AFrom, ATarget, ATo, ACount);
    });
    return true;
}

namespace {
// Frames summed as one run of samples: 24-bit, packed, every channel a distinct speaker.
bool PackedRun24(IAUAudioBuffer* ABuffer)
{
    const uint32_t channels = ABuffer->GetChannels();
    return ABuffer->GetSampleBitWidth() == 24 && ABuffer->GetDataStep() == 3 * channels &&
        uint32_t(std::popcount(ABuffer->GetChannelMask().Mask())) == channels;
}
}  // namespace

TAUSamplesQueue::TAddResult TAUSamplesQueue::PopAdd(IAUAudioBuffer* ATarget, int32_t* AWords)
{
    TPNCriticalSectionLock lock(FSection);
    const uint32_t needed = ATarget->GetSize();
    if (FCollectedSamples < needed)
        return TAddResult::Short;
    if (!PackedRun24(ATarget))
        return TAddResult::NeedsCopy;
    const uint32_t channels = ATarget->GetChannels();
    const uint32_t mask = ATarget->GetChannelMask().Mask();
    uint32_t seen = 0;
    // Checks every buffer before mutating anything, and stops once the buffers seen cover needed
    // frames. The front buffer counts only the frames after FExtractOffset.
    for (size_t i = 0; seen < needed && i < FList.size(); ++i) {
        IAUAudioBuffer* b = FList[i].Get();
        if (b->GetChannels() != channels || b->GetChannelMask().Mask() != mask || !PackedRun24(b))
            return TAddResult::NeedsCopy;
        seen += b->GetSize() - (i == 0 ? FExtractOffset : 0);
    }
    const uint32_t frameBytes = 3 * channels;
    // Words hold channels values per frame, while the target bytes hold 3 per sample. The offsets
    // are widened to 64 bits before multiplying.
    if (AWords) {
        Take(needed, [&](IAUAudioBuffer* ASource, uint32_t AFrom, uint32_t ATo, uint32_t ACount) {
            AccumulateSamples24(ASource->Read() + uint64_t(AFrom) * frameBytes, AWords + uint64_t(ATo) * channels,
                                int64_t(ACount) * channels);
        });
        return TAddResult::Added;
    }
    uint8_t* target = ATarget->Modify();
    Take(needed, [&](IAUAudioBuffer* ASource, uint32_t AFrom, uint32_t ATo, uint32_t ACount) {
        AddSamplesContiguous24(ASource->Read() + uint64_t(AFrom) * frameBytes, target + uint64_t(ATo) * frameBytes,
                               int64_t(ACount) * channels);
    });
    return TAddResult::Added;
}

uint32_t TAUSamplesQueue::GetCollectedSamples()
{
    TPNCriticalSectionLock lock(FSection);
    return FCollectedSamples;
}

void TAUSamplesQueue::Clear()
{
    TPNCriticalSectionLock lock(FSection);
    // The offset is reset too, or the next buffer pushed would be read from a stale position.
    FList.clear();
    FCollectedSamples = 0;
    FExtractOffset = 0;
}

}  // namespace dcs
