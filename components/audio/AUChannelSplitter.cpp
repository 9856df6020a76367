/*
 * Output pins hand their operations to OutputOperation under the splitter's lock. A stream start
 * is kept in FWaveFormat, and each output is told a one-channel version of its header. Each
 * arriving buffer is then split by copying one channel's samples into a new one-channel buffer,
 * which goes out on the output pin of the same index. SplitChannel builds its buffers from the
 * stored start, so it relies on StartFormat having run for the stream.
 */
#include "components/audio/AUChannelSplitter.h"

#include "components/audio/buffers/AUSampleKernels.h"

namespace dcs {

TPNSourcePin* TAUChannelSplitter::CreateOutputPin()
{
    return Create<TAUPNAudioSourcePin>(this, FLock, nullptr,
                                       [this](TPNBasicPin* Sender, const TGUID* ID, IPNNotifyOperation* Op,
                                              TPNNotifyState State) { return OutputOperation(Sender, ID, Op, State); });
}

void TAUChannelSplitter::StartFormat(const TAUWaveFormatExtensible* AWaveFormat)
{
    IPNLockSection section = FLock->WriteLock();
    // A missing header or a refused write lock leaves both the stored format and the outputs
    // unchanged.
    if (!AWaveFormat || !section)
        return;
    FWaveFormat = *AWaveFormat;
    TAUWaveFormatExtensible mono = *AWaveFormat;
    mono.Format.nChannels = 1;
    // The one-channel frame is a single sample. For example, 16-bit stereo at 48000 Hz goes from a
    // block align of 4 to 2, and from 192000 to 96000 bytes per second.
    mono.Format.nBlockAlign = uint16_t(mono.Format.wBitsPerSample / 8);
    mono.Format.nAvgBytesPerSec = uint32_t(mono.Format.nBlockAlign) * mono.Format.nSamplesPerSec;
    mono.dwChannelMask = TAUSpeakers {spFrontLeft}.Mask();
    NotifyOutputs(MakeOperation<TPNStartWaveOperation>(mono, false));
}

void TAUChannelSplitter::SplitChannel(int AIndex, IAUAudioBuffer* ABuffer, const TAUSampleKernels& AKernels)
{
    uint32_t frames = 0;
    const uint8_t* src = nullptr;
    if (!ChannelColumn(AIndex, ABuffer, frames, src))
        return;
    IntfPtr<TAUAudioBuffer> out =
        TAUAudioBuffer::CreateSizeEx(FWaveFormat.Format.nSamplesPerSec, FWaveFormat.wValidBitsPerSample, 1, frames,
                                     TAUSpeakers::FromMask(FWaveFormat.dwChannelMask));
    // Valid bits that round up to another container than the stream's would make the
    // samples overrun the new buffer: such a channel is not sent.
    if (out->GetSampleBitWidth() != AKernels.Bits)
        return;
    // The source advances by the input's whole frame and the destination by one sample, so the
    // frames samples of one channel are gathered into a packed column.
    AKernels.Copy()(src, int(FWaveFormat.Format.nBlockAlign), out->Write(), int(AKernels.Bytes),
                    VpiSize {1, int(frames)});
    // An index with no pin, or a pin of another type, gets nothing.
    if (auto* pin = dynamic_cast<TSGPNSourcePin*>(OutputPins()->GetPin(AIndex)))
        pin->SubmitBuffer(out.Get());
}

}  // namespace dcs
