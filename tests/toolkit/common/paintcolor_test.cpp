// Themable colour values: effective colour, gradient operations and their archive form.
#include "common/QKVPaintManagerColor.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <cstring>
#include <vector>

namespace
{
template <class T>
std::vector<BYTE> Store(T& value)
{
    return dm_test::Store([&](CArchive& ar) { value.Serialize(ar); });
}

// Reads value back from bytes. The Close is reached only when Serialize returns. An exception from
// Serialize skips it and goes on to the caller, which the test with the shortened data relies on.
template <class T>
void Load(T& value, const std::vector<BYTE>& bytes)
{
    dm_test::Load(bytes, [&](CArchive& ar) {
        value.Serialize(ar);
        ar.Close();
    });
}
} // namespace

TEST(PaintManagerColor, CustomValueWinsOverStandardUntilCleared)
{
    CQKVPaintManagerColor unset;
    // (COLORREF)-1 is the mark for "no colour". A fresh object has it as its effective value and
    // counts as default, not custom.
    EXPECT_EQ((COLORREF)-1, (COLORREF)unset);
    EXPECT_TRUE(unset.IsDefaultValue());

    CQKVPaintManagerColor clr(0x112233);
    EXPECT_EQ(0x112233u, (COLORREF)clr);
    clr.SetCustomValue(0x445566);
    EXPECT_EQ(0x445566u, clr.GetColor());
    EXPECT_TRUE(clr.IsCustomValue());
    // A new standard value (a metric refresh) must not undo the application's override.
    clr.SetStandardValue(0x778899);
    EXPECT_EQ(0x445566u, clr.GetColor());
    // Dropping the override uncovers 0x778899, not the 0x112233 given at construction: the
    // standard value was stored while the custom one still hid it.
    clr.SetDefaultValue();
    EXPECT_EQ(0x778899u, clr.GetColor());
}

TEST(PaintManagerColor, ArchiveFormIsStandardThenCustomAsLittleEndian32Bit)
{
    CQKVPaintManagerColor clr(0x00A1B2C3);
    // An unset custom value is still written, as four 0xFF bytes, so the form is 8 bytes long
    // whether or not there is an override.
    clr.SetCustomValue((COLORREF)-1);
    std::vector<BYTE> bytes = Store(clr);
    const BYTE expected[] = {0xC3, 0xB2, 0xA1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), sizeof(expected)));

    CQKVPaintManagerColor loaded(0x123456);
    // Both values are filled before loading, so a load that skipped the unset custom value would
    // leave 0x654321 behind and fail below.
    loaded.SetCustomValue(0x654321);
    Load(loaded, bytes);
    EXPECT_EQ(0x00A1B2C3u, loaded.GetStandardColor());
    EXPECT_EQ((COLORREF)-1, loaded.GetCustomColor());
}

TEST(PaintManagerColorGradient, StandardAndCustomOperations)
{
    CQKVPaintManagerColorGradient grc;
    EXPECT_FLOAT_EQ(0.5f, grc.fGradientFactor);
    EXPECT_TRUE(grc.IsNull());

    grc.SetStandardValue(0x010101, 0x020202, 0.75f);
    EXPECT_EQ(0x010101u, (COLORREF)grc.clrLight);
    EXPECT_EQ(0x020202u, (COLORREF)grc.clrDark);
    EXPECT_FLOAT_EQ(0.75f, grc.fGradientFactor);

    // Without a third argument the factor stays at 0.75, and the standard colours remain
    // underneath the custom ones.
    grc.SetCustomValue(0x0A0A0A, 0x0B0B0B);
    EXPECT_EQ(0x0A0A0Au, (COLORREF)grc.clrLight);
    EXPECT_EQ(0x0B0B0Bu, (COLORREF)grc.clrDark);
    EXPECT_EQ(0x010101u, grc.clrLight.GetStandardColor());
    EXPECT_FLOAT_EQ(0.75f, grc.fGradientFactor);

    // "From" takes the other gradient's effective colours, so its overrides travel with it.
    CQKVPaintManagerColorGradient copy(0x999999, 0x888888);
    copy.SetStandardValueFrom(grc);
    EXPECT_EQ(0x0A0A0Au, copy.clrLight.GetStandardColor());
    EXPECT_EQ(0x0B0B0Bu, copy.clrDark.GetStandardColor());
    EXPECT_TRUE(copy.clrLight.IsDefaultValue());
    EXPECT_FLOAT_EQ(0.75f, copy.fGradientFactor);

    CQKVPaintManagerColorGradient custom(0x999999, 0x888888);
    // The effective colours of grc land in the custom values here, so the object's own standard
    // 0x999999 survives. The factor has no custom counterpart and is simply replaced by 0.75.
    custom.SetCustomValueFrom(grc);
    EXPECT_EQ(0x999999u, custom.clrLight.GetStandardColor());
    EXPECT_EQ(0x0A0A0Au, (COLORREF)custom.clrLight);
    EXPECT_EQ(0x0B0B0Bu, (COLORREF)custom.clrDark);
    EXPECT_FLOAT_EQ(0.75f, custom.fGradientFactor);

    grc.SetStandardValueSolid(0x303030);
    grc.SetCustomValueSolid(0x404040);
    EXPECT_EQ(0x303030u, grc.clrLight.GetStandardColor());
    EXPECT_EQ(0x303030u, grc.clrDark.GetStandardColor());
    // The two solid calls give both ends one colour and bring the factor back from 0.75 to 0.5.
    EXPECT_FLOAT_EQ(0.5f, grc.fGradientFactor);
    EXPECT_EQ(0x404040u, (COLORREF)grc.clrDark);
    grc.SetDefaultValue();
    EXPECT_EQ(0x303030u, (COLORREF)grc.clrLight);
    EXPECT_EQ(0x303030u, (COLORREF)grc.clrDark);
}

TEST(PaintManagerColorGradient, ArchiveFormIsLightDarkThenFactor)
{
    CQKVPaintManagerColorGradient grc;
    grc.SetStandardValue(0x00010203, 0x00040506, 0.25f);
    // Only the dark end gets an override, so the custom value of the light end is stored as 0xFF
    // bytes. Two colours of 8 bytes and a 4-byte float make 20 bytes.
    grc.clrDark.SetCustomValue(0x00070809);
    std::vector<BYTE> bytes = Store(grc);
    // 0.25f is 0x3E800000.
    const BYTE expected[] = {0x03, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x05,
                             0x04, 0x00, 0x09, 0x08, 0x07, 0x00, 0x00, 0x00, 0x80, 0x3E};
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), sizeof(expected)));

    CQKVPaintManagerColorGradient loaded;
    Load(loaded, bytes);
    EXPECT_EQ(0x00010203u, (COLORREF)loaded.clrLight);
    EXPECT_EQ(0x00040506u, loaded.clrDark.GetStandardColor());
    EXPECT_EQ(0x00070809u, (COLORREF)loaded.clrDark);
    EXPECT_FLOAT_EQ(0.25f, loaded.fGradientFactor);

    // Data cut short fails the load and leaves the gradient as it was.
    CQKVPaintManagerColorGradient kept(0x00111111, 0x00222222);
    // 18 of the 20 bytes remain: both colours are complete and only the factor is cut. A loader
    // that assigned the colours as it read them would already have changed kept when the exception
    // came.
    bytes.resize(bytes.size() - 2);
    bool bThrown = false;
    try
    {
        Load(kept, bytes);
    }
    catch (CArchiveException* e)
    {
        bThrown = e->m_cause == CArchiveException::endOfFile;
        // Framework exceptions are caught by pointer, and the handler has to release them with
        // Delete.
        e->Delete();
    }
    EXPECT_TRUE(bThrown);
    EXPECT_EQ(0x00111111u, (COLORREF)kept.clrLight);
    EXPECT_EQ(0x00222222u, (COLORREF)kept.clrDark);
    EXPECT_FLOAT_EQ(0.5f, kept.fGradientFactor);
}
