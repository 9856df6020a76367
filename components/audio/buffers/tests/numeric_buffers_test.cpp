/*
 * Tests the real, integer and complex numeric buffers, which share and detach containers the same
 * way as the byte buffers. Helpers build buffers from vectors, read them back as vectors and make
 * a second holder, so each test can check both the values and whether a shared buffer detached.
 * Element-wise operations use the common length, and neutral constants or refused inputs leave
 * shared data shared. Conversions, clamped searches, thresholds, reductions, convolution,
 * correlations, remainders, shifts and size limits are checked with worked numbers.
 */
#include "components/audio/buffers/SGNumericBuffers.h"
#include "dsp/Registry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace dcs {
namespace {

using Reals = IntfPtr<TSGRealBuffer>;
using Ints = IntfPtr<TSGIntegerBuffer>;

Reals Real(std::vector<double> v) { return TSGRealBuffer::CreateData(v.data(), uint32_t(v.size())); }
Ints I(std::vector<int32_t> v) { return TSGIntegerBuffer::CreateData(v.data(), uint32_t(v.size())); }

// Reads the current elements into a vector so that whole buffers can be compared with one
// EXPECT_EQ.
std::vector<double> Values(TSGRealBuffer* b) { return {b->Read(), b->Read() + b->GetSize()}; }
std::vector<int32_t> Values(TSGIntegerBuffer* b) { return {b->Read(), b->Read() + b->GetSize()}; }

// Gives a second holder of b's container, used to show that a change to b detaches it and leaves
// the sharer's values alone.
template <class B> IntfPtr<B> Sharer(B* b) { return IntfPtr<B>(BufferInstance<B>(b->MakeCopy().Get())); }

TEST(RealBuffer, ElementwiseOverTheCommonLength)
{
    Reals a = Real({1, 2, 3, 4, 5});
    // Only the first three of five values change: 1..3 become 11..13, and 4 and 5 stay.
    a->Add(Real({10, 10, 10}).Get());
    EXPECT_EQ(Values(a.Get()), (std::vector<double> {11, 12, 13, 4, 5}));

    Reals d = Real({1, 0, -1, 1});
    // Zero divisors give the finite values listed rather than infinities or NaN, while 1/2 gives
    // 0.5.
    d->Divide(Real({0, 0, 0, 2}).Get());
    EXPECT_EQ(Values(d.Get()), (std::vector<double> {1e15, 0.0, -1e14, 0.5}));

    // A buffer combined with itself reads its own (possibly just detached) data.
    Reals self = Real({3, 4});
    Reals keep = Sharer(self.Get());
    // self detaches from keep and then reads its own new copy as the operand, giving 9 and 16
    // while keep stays 3 and 4.
    self->Multiply(self.Get());
    EXPECT_EQ(Values(self.Get()), (std::vector<double> {9, 16}));
    EXPECT_EQ(Values(keep.Get()), (std::vector<double> {3, 4}));
}

TEST(RealBuffer, NeutralConstantsLeaveSharedDataShared)
{
    Reals a = Real({2, 4});
    Reals other = Sharer(a.Get());
    // Adding or subtracting 0, multiplying by 1 and dividing by 0 or 1 leave the values and the
    // sharing as they were; only dividing by 2 detaches a.
    a->AddValue(0.0);
    a->SubtractValue(0.0);
    a->MultiplyValue(1.0);
    a->DivideValue(0.0);
    a->DivideValue(1.0);
    EXPECT_EQ(a->DataContainer(), other->DataContainer());
    a->DivideValue(2.0);
    EXPECT_EQ(Values(a.Get()), (std::vector<double> {1, 2}));
    EXPECT_EQ(Values(other.Get()), (std::vector<double> {2, 4}));

    Reals n = Real({3, 5});
    Reals n2 = Sharer(n.Get());
    // 3 and 5 become 1 and 2, as (x - 1) / 2 would give, and n detaches from n2.
    n->Normalize(1.0, 2.0);
    EXPECT_EQ(Values(n.Get()), (std::vector<double> {1, 2}));
    EXPECT_EQ(Values(n2.Get()), (std::vector<double> {3, 5}));
}

TEST(RealBuffer, ItemsAreRangeCheckedAfterDetaching)
{
    Reals a = Real({1, 2, 3});
    Reals other = Sharer(a.Get());
    // Both -1 and 3 throw, with the index printed as unsigned.
    for (int bad : {-1, 3}) {
        try {
            a->GetItem(bad);
            FAIL() << bad;
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), "Index out of range = " + std::to_string(uint32_t(bad)));
        }
    }
    // The failing SetItem has still detached a from other, so the detach happens before the range
    // check; the valid SetItem then changes a only.
    EXPECT_THROW(a->SetItem(3, 0), ERangeError);
    EXPECT_NE(a->DataContainer(), other->DataContainer());
    a->SetItem(2, 9);
    EXPECT_EQ(a->GetItem(2), 9);
    EXPECT_EQ(other->GetItem(2), 3);
}

TEST(RealBuffer, Conversions)
{
    std::vector<int16_t> shorts(4);
    // With rounding, halves go to the even neighbour (2.5 to 2, 3.5 to 4), and 40000 wraps to
    // -25536 in 16 bits.
    Real({2.5, 3.5, -2.5, 40000.0})->ToShort(shorts.data(), true);
    EXPECT_EQ(shorts, (std::vector<int16_t> {2, 4, -2, -25536}));
    // Without rounding, values are truncated toward zero, and NaN and 1e300 both become 0.
    Real({2.7, -2.7, NAN, 1e300})->ToShort(shorts.data(), false);
    EXPECT_EQ(shorts, (std::vector<int16_t> {2, -2, 0, 0}));

    std::vector<int32_t> ints(3);
    // Rounding gives 0, 2, -2 (halves to even); truncation gives 0, 1, -1.
    Real({0.5, 1.5, -1.7})->ToInt(ints.data(), true);
    EXPECT_EQ(ints, (std::vector<int32_t> {0, 2, -2}));
    Real({0.5, 1.5, -1.7})->ToInt(ints.data(), false);
    EXPECT_EQ(ints, (std::vector<int32_t> {0, 1, -1}));

    const uint16_t words[] = {65535, 0};
    const uint32_t cards[] = {4294967295u, 1};
    // Unsigned 16- and 32-bit and signed 16-bit inputs keep their full range as doubles, and
    // CreateValue fills n elements with one value.
    EXPECT_EQ(Values(TSGRealBuffer::CreateWordData(words, 2).Get()), (std::vector<double> {65535, 0}));
    EXPECT_EQ(Values(TSGRealBuffer::CreateCardinalData(cards, 2).Get()), (std::vector<double> {4294967295.0, 1}));
    const int16_t small[] = {-32768, 7};
    EXPECT_EQ(Values(TSGRealBuffer::CreateSmallIntData(small, 2).Get()), (std::vector<double> {-32768, 7}));
    EXPECT_EQ(Values(TSGRealBuffer::CreateValue(1.5, 3).Get()), (std::vector<double>(3, 1.5)));
}

TEST(RealBuffer, SearchesOverClampedRanges)
{
    int index = -1;
    // An empty buffer reports 0 as its minimum, with index 0.
    EXPECT_EQ(TSGRealBuffer::Create()->GetMinValue(), 0.0);
    EXPECT_EQ(TSGRealBuffer::Create()->GetMinIndex(index), 0.0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Real({3, 1, 2})->GetMinIndex(index), 1.0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Real({3, 1, 2})->GetMaxValue(), 3.0);

    Reals ten = Real({5, 4, 3, 2, 1, 0, 9, 8, 7, 6});
    // Bounds outside the buffer are clamped to it, so -5..100 searches all ten values.
    EXPECT_EQ(ten->GetMin(-5, 100), 0.0);
    EXPECT_EQ(ten->GetMax(-5, 100), 9.0);
    EXPECT_EQ(ten->GetMin(20, 30), 6.0);  // only the last element
    EXPECT_EQ(ten->GetMin(3, 3), 0.0);    // empty range: the entry refuses

    // The restricted searches leave out DBL_MAX and -DBL_MAX entries, so 7 is the largest left,
    // and with -DBL_MAX in the middle the minimum of 4 and 2 is 2.
    EXPECT_EQ(Real({DBL_MAX, 5, 7})->GetMaxRestricted(0, 3), 7.0);
    EXPECT_EQ(Real({-DBL_MAX, 5, 7})->GetMinRestricted(0, 3), 0.0);  // the first counts as 0
    EXPECT_EQ(Real({4, -DBL_MAX, 2})->GetMinRestricted(0, 3), 2.0);
    EXPECT_EQ(Real({4, 2})->GetMinRestricted(1, 1), 0.0);
}

TEST(RealBuffer, ThresholdDirections)
{
    Reals gt = Real({0, 1});
    // ttGreaterThan caps values above the threshold (1 becomes 0.5), and ttLessThan raises values
    // below it (0 becomes 0.5).
    gt->Threshold(0.5, ttGreaterThan);
    EXPECT_EQ(Values(gt.Get()), (std::vector<double> {0, 0.5}));
    Reals lt = Real({0, 1});
    lt->Threshold(0.5, ttLessThan);
    EXPECT_EQ(Values(lt.Get()), (std::vector<double> {0.5, 1}));
}

TEST(RealBuffer, UnaryFormsAndReductions)
{
    Reals a = Real({-4, 9});
    Reals b = TSGRealBuffer::CreateSize(2);
    // b takes |a|, so Sqrt gives 2 and 3. Dot uses only the two common elements (2+3=5), and the
    // mean is 2.5.
    b->AbsFrom(a.Get());
    b->Sqrt();
    EXPECT_EQ(Values(b.Get()), (std::vector<double> {2, 3}));
    EXPECT_EQ(b->Dot(Real({1, 1, 1}).Get()), 5.0);
    EXPECT_EQ(b->Mean(), 2.5);
    // Against zeros, the L1 norm sums the absolute differences (2+3=5), while the C norm takes the
    // largest (3).
    EXPECT_EQ(b->Norm(Real({0, 0}).Get(), ntL1Norm), 5.0);
    EXPECT_EQ(b->Norm(Real({0, 0}).Get(), ntCNorm), 3.0);
}

TEST(RealBuffer, ConvolutionAndCorrelations)
{
    Reals out = Real({7, 7, 7});
    // The full convolution of {1,2} with {1,1} fills 2+2-1=3 places: 1, 1+2, 2.
    out->Convolve(Real({1, 2}).Get(), Real({1, 1}).Get());
    EXPECT_EQ(Values(out.Get()), (std::vector<double> {1, 3, 2}));
    // A target shorter than src + h - 1 is refused untouched (and not detached).
    Reals shorter = Real({7, 7});
    Reals other = Sharer(shorter.Get());
    shorter->Convolve(Real({1, 2}).Get(), Real({1, 1}).Get());
    EXPECT_EQ(shorter->DataContainer(), other->DataContainer());
    EXPECT_EQ(Values(shorter.Get()), (std::vector<double> {7, 7}));

    // For {1,2,3,4} the normal autocorrelation at lag k sums x[i]·x[i+k], giving 30, 20, 11, 4.
    // Biased divides each by 4 and unbiased by 4-k, so lag 1 gives 20/3.
    const std::pair<TSGAutoCorrType, std::vector<double>> autos[] = {
        {actNormal, {30, 20, 11, 4}}, {actBiased, {7.5, 5, 2.75, 1}}, {actUnbiased, {7.5, 20.0 / 3, 5.5, 4}}};
    for (const auto& [type, want] : autos) {
        Reals r = TSGRealBuffer::CreateSize(4);
        r->AutoCorr(Real({1, 2, 3, 4}).Get(), type);
        EXPECT_EQ(Values(r.Get()), want) << type;
    }

    Reals c = TSGRealBuffer::CreateSize(5);
    // Each entry is the sum of x[i]·y[i+k] for lags -2 to 2; for example, lag 0 gives 1·3+2·4=11.
    c->CrossCorr(Real({1, 2}).Get(), Real({3, 4, 5}).Get(), -2);
    EXPECT_EQ(Values(c.Get()), (std::vector<double> {0, 6, 11, 14, 5}));
}

TEST(RealBuffer, CopiesAndViews)
{
    Reals a = Real({1, 2, 3});
    Reals b = Real({0, 0, 0, 0});
    // Copies two values from a's index 1 into b from index 2.
    a->CopyTo(1, b.Get(), 2, 2);
    EXPECT_EQ(Values(b.Get()), (std::vector<double> {0, 0, 2, 3}));
    // IsEqual rejects a buffer of another class, while equal values of the same class compare
    // equal.
    EXPECT_FALSE(a->IsEqual(I({0, 0, 0, 0, 0, 0}).Get())) << "another class";
    EXPECT_TRUE(a->IsEqual(Real({1, 2, 3}).Get()));

    // Any buffer of the family, counted in this class's elements.
    Ints four = I({1, 2, 3, 4});
    // Four 32-bit ints are 16 bytes, which the real view counts as two doubles over the same
    // container.
    Reals view = TSGRealBuffer::CreateUniversal(four.Get());
    EXPECT_EQ(view->GetSize(), 2u);
    EXPECT_EQ(view->DataContainer(), four->DataContainer());

    // Growing with preserve keeps the first three values.
    a->Resize(5, true);
    EXPECT_EQ(a->GetItem(2), 3.0);
    EXPECT_EQ(a->GetSize(), 5u);
}

TEST(IntegerBuffer, DivisionAndShifts)
{
    Ints a = I({7, -7});
    Ints other = Sharer(a.Get());
    // Dividing by 0 or 1 keeps the sharing; dividing by 2 truncates toward zero (7 to 3, -7 to -3)
    // and detaches a.
    a->DivideValue(0);
    a->DivideValue(1);
    EXPECT_EQ(a->DataContainer(), other->DataContainer());
    a->DivideValue(2);
    EXPECT_EQ(Values(a.Get()), (std::vector<int32_t> {3, -3}));
    EXPECT_EQ(Values(other.Get()), (std::vector<int32_t> {7, -7}));
    other->DivideValue(-7);  // sole owner now: in place
    EXPECT_EQ(Values(other.Get()), (std::vector<int32_t> {-1, 1}));

    Ints s = I({-8});
    // RShift by a buffer shifts in zeros, so -8 becomes 2147483644, whereas RShiftValue keeps the
    // sign and gives -4.
    s->RShift(I({1}).Get());
    EXPECT_EQ(s->GetItem(0), 2147483644);
    Ints v = I({-8});
    v->RShiftValue(1);
    EXPECT_EQ(v->GetItem(0), -4);
    Ints l = I({1, 1});
    l->LShift(I({33, 31}).Get());  // counts modulo 32
    EXPECT_EQ(Values(l.Get()), (std::vector<int32_t> {2, INT_MIN}));
}

TEST(IntegerBuffer, RemaindersAndTheirFaults)
{
    Ints a = I({7, -7, INT_MIN});
    // A remainder takes the dividend's sign (-7 mod 3 is -1), and INT_MIN mod -1 gives 0.
    a->ModBuffer(I({3, 3, -1}).Get());
    EXPECT_EQ(Values(a.Get()), (std::vector<int32_t> {1, -1, 0}));

    Ints b = I({7, 8, 9});
    // A zero divisor throws after the elements before it are done: 7 mod 2 is stored as 1 while 8
    // and 9 stay. ModValue(0) throws too, and mod -1 sets every value to 0.
    EXPECT_THROW(b->ModBuffer(I({2, 0, 2}).Get()), EDivByZero);
    EXPECT_EQ(Values(b.Get()), (std::vector<int32_t> {1, 8, 9}));
    EXPECT_THROW(b->ModValue(0), EDivByZero);
    b->ModValue(-1);
    EXPECT_EQ(Values(b.Get()), (std::vector<int32_t> {0, 0, 0}));
}

TEST(IntegerBuffer, ArithmeticLogicAndFills)
{
    Ints a = I({INT_MAX, 5, 6});
    // Add saturates, so INT_MAX+1 stays INT_MAX, and the third element lies beyond the operand and
    // stays 6.
    a->Add(I({1, 1}).Get());
    EXPECT_EQ(Values(a.Get()), (std::vector<int32_t> {INT_MAX, 6, 6}));  // saturating
    // Each value goes through & 6, | 1 and ^ 2: 6 becomes 6, then 7, then 5, and INT_MAX ends at 5
    // as well.
    a->AndValue(6);
    a->OrValue(1);
    a->XorValue(2);
    EXPECT_EQ(Values(a.Get()), (std::vector<int32_t> {5, 5, 5}));
    // 5·1 + 5·2 + 5·3 = 30.
    EXPECT_EQ(a->Dot(I({1, 2, 3}).Get()), 30);
    a->SetItem(1, -9);
    EXPECT_EQ(a->GetMinValue(), -9);
    EXPECT_EQ(a->GetMaxValue(), 5);
    // An empty buffer reports 0 as its maximum.
    EXPECT_EQ(TSGIntegerBuffer::Create()->GetMaxValue(), 0);

    a->Zero();
    EXPECT_EQ(Values(a.Get()), (std::vector<int32_t> {0, 0, 0}));
    EXPECT_EQ(Values(TSGIntegerBuffer::CreateValue(-3, 2).Get()), (std::vector<int32_t> {-3, -3}));
    EXPECT_THROW(a->GetItem(3), ERangeError);

    Ints dst = I({0, 0, 0});
    // Copies both values of a temporary buffer into dst from index 1.
    I({8, 9})->CopyTo(0, dst.Get(), 1, 2);
    EXPECT_EQ(Values(dst.Get()), (std::vector<int32_t> {0, 8, 9}));
}

using Cplx = IntfPtr<TSGComplexBuffer>;

// Builds a complex buffer from pairs of real and imaginary parts.
Cplx C(std::vector<TPNRealComplex> v) { return TSGComplexBuffer::CreateData(v.data(), uint32_t(v.size())); }

// Lays the values out as real, imaginary, real, imaginary and so on, so complex results compare as
// one vector of doubles.
std::vector<double> Flat(TSGComplexBuffer* b)
{
    std::vector<double> out;
    for (uint32_t i = 0; i < b->GetSize(); ++i)
        out.insert(out.end(), {b->Read()[i].Real, b->Read()[i].Imaginary});
    return out;
}

// Reads the real buffers that GetReal, GetImaginary, Magnitude and PowerSpectrum return through
// their interface.
std::vector<double> Values(ISGRealBuffer* b) { return {b->Read(), b->Read() + b->GetSize()}; }

TEST(ComplexBuffer, ArithmeticSplitsAndJoins)
{
    Cplx a = C({{1, 2}, {3, 4}});
    Cplx other = Sharer(a.Get());
    // Only the first value is multiplied: (1+2i)(3+4i) = -5+10i, while 3+4i stays and other keeps
    // its values.
    a->Multiply(C({{3, 4}}).Get());
    EXPECT_EQ(Flat(a.Get()), (std::vector<double> {-5, 10, 3, 4}));
    EXPECT_EQ(Flat(other.Get()), (std::vector<double> {1, 2, 3, 4}));
    a->DivideValue(0, 0);  // the entry refuses: values stay
    EXPECT_EQ(Flat(a.Get()), (std::vector<double> {-5, 10, 3, 4}));
    // Adding 5-10i gives 0 and 8-6i, whose magnitudes are 0 and 10 and powers 0 and 100.
    a->AddValue(5, -10);
    EXPECT_EQ(Values(a->GetReal().Get()), (std::vector<double> {0, 8}));
    EXPECT_EQ(Values(a->GetImaginary().Get()), (std::vector<double> {0, -6}));
    EXPECT_EQ(Values(a->Magnitude().Get()), (std::vector<double> {0, 10}));
    EXPECT_EQ(Values(a->PowerSpectrum().Get()), (std::vector<double> {0, 100}));

    Cplx joined = TSGComplexBuffer::Create();
    // SetBuffer pairs the two parts over the shorter length of four, so index 4 is out of range.
    joined->SetBuffer(Real({1, 2, 3, 4}).Get(), Real({5, 6, 7, 8, 9, 10}).Get());
    EXPECT_EQ(joined->GetSize(), 4u);
    EXPECT_EQ(joined->GetItem(3).Imaginary, 8);
    EXPECT_THROW(joined->GetItem(4), ERangeError);

    // Element-wise products with no conjugate: (1+i)·1 + 2·i = 1+3i.
    const TPNRealComplex dot = C({{1, 1}, {2, 0}})->Dot(C({{1, 0}, {0, 1}}).Get());
    EXPECT_EQ(dot.Real, 1);
    EXPECT_EQ(dot.Imaginary, 3);

    Cplx n = C({{4, 6}});
    Cplx keep = Sharer(n.Get());
    // Subtracting 2+2i and dividing by 2 turns 4+6i into 1+2i, and n detaches from keep.
    n->Normalize({2, 2}, 2);
    EXPECT_EQ(Flat(n.Get()), (std::vector<double> {1, 2}));
    EXPECT_EQ(Flat(keep.Get()), (std::vector<double> {4, 6}));
}

TEST(ComplexBuffer, Correlations)
{
    // For {1+i, 2}, lag 0 sums |x|² (2+4=6) and lag 1 gives 2-2i. Biased divides by 2, and
    // unbiased by 2 minus the lag.
    const std::pair<TSGAutoCorrType, std::vector<double>> autos[] = {
        {actNormal, {6, 0, 2, -2}}, {actBiased, {3, 0, 1, -1}}, {actUnbiased, {3, 0, 2, -2}}};
    for (const auto& [type, want] : autos) {
        Cplx r = C({{0, 0}, {0, 0}});
        r->AutoCorr(C({{1, 1}, {2, 0}}).Get(), type);
        EXPECT_EQ(Flat(r.Get()), want) << type;
    }
    Cplx c = C({{9, 9}, {9, 9}, {9, 9}});
    // Lag -1 has no overlap and gives 0; with the conjugate of i, lags 0 and 1 give -i and -2i.
    c->CrossCorr(C({{0, 1}}).Get(), C({{1, 0}, {2, 0}}).Get(), -1);
    EXPECT_EQ(Flat(c.Get()), (std::vector<double> {0, 0, 0, -1, 0, -2}));
}

TEST(NumericBuffers, HugeSizesAreRefused)
{
    // Element counts needing 2^32 bytes of doubles or 2^33 bytes of ints throw EOutOfMemory
    // instead of creating a buffer.
    EXPECT_THROW(TSGRealBuffer::CreateSize(0x20000000u), EOutOfMemory);
    EXPECT_THROW(TSGIntegerBuffer::CreateSize(0x80000000u), EOutOfMemory);
    // Every pooled block: a request above the largest block is refused, not shortened.
    EXPECT_THROW(TSGBlockBuffer((1u << 30) + 1), EOutOfMemory);
}

}  // namespace
}  // namespace dcs
