#include "vehicles/YCarDesc.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "tools/mkdata/objects/DemoCars.h"

namespace {

class YCarDescTest : public ::testing::Test {
protected:
    void SetUp() override { yc = new YClass; }
    void TearDown() override
    {
        delete yc;
        yc = nullptr;
    }
    YCatalog::DescMaker Maker()
    {
        return [](const char* name) { return std::unique_ptr<YCatalogDesc>(new YCarDesc(nullptr, name)); };
    }
    const YCarDesc* Car(const YCatalog& cars, const char* name)
    {
        const int i = cars.FindByName(name);
        return i < 0 ? nullptr : static_cast<const YCarDesc*>(cars.At(i));
    }
};

}  // namespace

TEST_F(YCarDescTest, DemoCarFileReadsBackThroughTheCatalogue)
{
    TempDir dir;
    ASSERT_TRUE(CopyDemoConfig(dir.Path()));
    ASSERT_EQ(yc->config.LoadTextDir((dir.Path() + "/").c_str(), 1), 1);
    YCatalog cars;
    cars.LoadCars(Maker());
    ASSERT_EQ(cars.Count(), 2);
    const YCarDesc* volt = Car(cars, "volt");
    ASSERT_NE(volt, nullptr);
    EXPECT_STREQ(volt->name, "Volt");
    EXPECT_STREQ(volt->file, "democar");
    EXPECT_STREQ(volt->cl, "Light");
    EXPECT_STREQ(volt->type, "Street racer");
    EXPECT_EQ(volt->wheelsType, 0);
    // Every parameter as the table gives it, or as the demo car's sound
    // rows and the car screen's attributes set it, bit for bit.
    const struct {
        const char* key;
        float value;
    } attribs[] = {{"ATTRIB_SPEED", 4.5f},
                   {"ATTRIB_ACCEL", 4.0f},
                   {"ATTRIB_TRACTION", 3.5f},
                   {"ATTRIB_STAMINA", 2.0f},
                   {"ATTRIB_WEIGHT", 1.5f},
                   {"MASS_CENTRE_DISP_VERT", kDemoCarMassCentreHeight},
                   // the rigid cameras' heights over the centre of mass, as
                   // the text stores them
                   {"RIGID_HEIGHT", 0.1f},
                   {"RIGID2_HEIGHT", 0.5f},
                   {"RIGID3_HEIGHT", 0.4f},
                   {"BACK_RIGID_HEIGHT", 0.5f},
                   {"SUSP_FORCE_POS_FRONT", 0.2f},
                   {"SUSP_FORCE_POS_BACK", 0.2f}};
    YCarParams defaults;
    carp::SetDefaults(defaults.data());
    for (const YParamDesc& d : carp::kTable) {
        if (d.kind == kParamHeader)
            continue;
        float want = d.def < d.min ? d.min : d.def;  // loading clamps
        for (const DemoCarRow& r : DemoCarSoundRows())
            if (r.key == d.key)
                want = r.value;
        for (const auto& a : attribs)
            if (std::strcmp(a.key, d.key) == 0)
                want = a.value;
        EXPECT_EQ(std::memcmp(&volt->params.values[d.id], &want, 4), 0) << d.key << " " << volt->params[d.id];
    }
    // Variants sorted by name, the first one read still current.
    ASSERT_EQ(volt->VariantCount(), 2);
    EXPECT_STREQ(volt->variants[0]->sectionName, "red");
    EXPECT_STREQ(volt->variants[1]->sectionName, "sky");
    EXPECT_STREQ(volt->variants[1]->name, "Sky Blue");
    EXPECT_EQ(volt->variants[0]->varId, 0);
    EXPECT_EQ(volt->variants[1]->varId, 1);
    // The store's first variant stays current after the sort.
    YConfigChildIter it;
    const char* first = nullptr;
    ASSERT_TRUE(yc->config.FirstChild(&it, yc->config.OpenSection3("car", "volt", "var", 0)));
    ASSERT_TRUE(yc->config.NextChild(&it, &first));
    EXPECT_EQ(volt->currentVariant, volt->FindVariant(first));
    const YCarDesc* brick = Car(cars, "brick");
    ASSERT_NE(brick, nullptr);
    // The quick race's default car: the model's two paints, so that its
    // opponents are told apart.
    ASSERT_EQ(brick->VariantCount(), 2);
    EXPECT_EQ(brick->variants[0]->varId, 0);
    EXPECT_EQ(brick->variants[1]->varId, 1);
    EXPECT_EQ(brick->params[carp::kParamsM], 1200.0f);
    EXPECT_EQ(brick->params[carp::kMassCentreDispVert], kDemoCarMassCentreHeight);
    yc->config.SetStorageMode(kConfigStoreNothing);  // the directory goes first
}

TEST_F(YCarDescTest, RowsReadFromTheirSelectorsSection)
{
    YConfig& c = yc->config;
    FillDemoCars(c);
    // STEERING_WHEEL_FRONT_MAX (selector 0) in the common section counts;
    // in the car's own section it does not.
    c.SetFloat("car", "STEERING_WHEEL_FRONT_MAX", 30.0f);
    c.SetFloat2("car", "volt", "STEERING_WHEEL_FRONT_MAX", 10.0f);
    // PARAMS_M (selector 1) in the car's own section counts; common does not.
    c.SetFloat2("car", "volt", "PARAMS_M", 1500.0f);
    c.SetFloat("car", "PARAMS_M", 100.0f);
    // Out of range values are clamped.
    c.SetFloat2("car", "volt", "DIFF_RATIO", 50.0f);
    c.SetFloat("car", "CLUTCH_OFF", 0.0f);
    c.SetInt2("car", "volt", "WHEELS_TYPE", 2);
    YConfigSection* var = c.OpenSection3("car", "volt", "var", 1);
    c.WriteIntAt(c.OpenChild(var, "text", 1), "varId", 5);
    c.WriteIntAt(c.OpenChild(var, "Snd", 1), "varId", 5);
    c.WriteIntAt(c.OpenChild(var, "Green", 1), "varId", 7);

    YCatalog cars;
    cars.LoadCars(Maker());
    const YCarDesc* volt = Car(cars, "volt");
    const YCarDesc* brick = Car(cars, "brick");
    ASSERT_NE(volt, nullptr);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(volt->params[carp::kSteerMaxFront], 30.0f);
    EXPECT_EQ(brick->params[carp::kSteerMaxFront], 30.0f);
    EXPECT_EQ(volt->params[carp::kParamsM], 1500.0f);
    EXPECT_EQ(brick->params[carp::kParamsM], 1200.0f);
    EXPECT_EQ(brick->params[carp::kMassCentreDispVert], kDemoCarMassCentreHeight);
    EXPECT_EQ(volt->params[carp::kDiffRatio], 10.0f);
    EXPECT_EQ(volt->params[carp::kClutchOff], 0.005f);
    EXPECT_EQ(volt->wheelsType, 2);
    // "text" and "snd" are no variants; a capital sorts first.
    ASSERT_EQ(volt->VariantCount(), 3);
    EXPECT_STREQ(volt->variants[0]->sectionName, "Green");
    EXPECT_EQ(volt->variants[0]->varId, 7);
    EXPECT_EQ(volt->FindVariant("RED"), 1);
    EXPECT_EQ(volt->FindVariant("SKY"), 2);
}

TEST_F(YCarDescTest, DefaultsWithoutSection)
{
    YCarDesc d(nullptr, "junk");
    EXPECT_STREQ(d.name, "junk");
    EXPECT_STREQ(d.file, "junk");
    EXPECT_STREQ(d.SectionName(), "junk");
    EXPECT_EQ(d.params[carp::kGearFront], 5.0f);
    EXPECT_EQ(d.Read(nullptr), 1);
    EXPECT_EQ(d.VariantCount(), 0);
    EXPECT_STREQ(d.file, "junk");
}
