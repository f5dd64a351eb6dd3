#include "platform/core/PlatformModule.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// What a process gets when a module or its entry point is not there: no
// entry and a reason naming what is missing, asked again with the same
// answer (a failed load is remembered, not retried on every call).
TEST(PlatformModule, MissingModulesAndEntriesGiveNoneWithTheReason)
{
    struct Case {
        const char* module;
        const char* symbol;
        const char* named;
    };
    const Case cases[] = {
        {"davu_no_such_module", "anything", "davu_no_such_module"},
        {"davu_ocr", "noSuchEntryPoint", "noSuchEntryPoint"},
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            EXPECT_EQ(PlatformModule::entry(c.module, c.symbol, &error), nullptr) << c.module;
            EXPECT_TRUE(error.contains(QLatin1String(c.named))) << qPrintable(error);
        }
    }
}

TEST(PlatformModule, TheBuiltModulesAreFoundFromAnyProgramOfTheBuild)
{
    for (const auto& [module, symbol] :
         {std::pair{"davu_ocr", "davuRecognitionEngine"}, std::pair{"davu_heif", "davuHeifDecoder"},
          std::pair{"davu_media", "davuAudioCodec"}, std::pair{"davu_sound", "davuSoundDevices"},
          std::pair{"davu_svg", "davuSvgDrawings"}}) {
        QString error;
        EXPECT_NE(PlatformModule::entry(module, symbol, &error), nullptr) << module << ": " << qPrintable(error);
    }
}

} // namespace
