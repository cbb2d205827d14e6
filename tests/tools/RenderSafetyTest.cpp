// The renderer never destroys a file, never passes broken input off as fine,
// and refuses what it cannot do with a message that says what is wrong.

#include "RenderHarness.h"

#include "ProgressBar.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace render_test;

namespace
{
/** The arguments with the settings that leave only the dry path at unity gain. */
juce::StringArray withDry (juce::StringArray arguments)
{
    arguments.addArray (drySettings());
    return arguments;
}

/** A WAV header by hand, for encodings JUCE cannot write. */
juce::MemoryBlock wavBytes (int formatTag, int bitsPerSample, int numFrames, juce::uint32 declaredDataBytes = 0)
{
    const int channels = 1, rate = 8000, blockAlign = channels * bitsPerSample / 8;
    const auto dataBytes = (juce::uint32) (numFrames * blockAlign);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) (declaredDataBytes != 0 ? declaredDataBytes : dataBytes));
    for (juce::uint32 i = 0; i < dataBytes; ++i)
        out.writeByte ((char) (i * 7));
    return out.getMemoryBlock();
}

//==============================================================================
// Refusals: one line on stderr, a non-zero exit, every file as it was.

struct RefusalCase
{
    const char* name;
    std::vector<const char*> arguments;
    const char* expectedMessage;
};

void PrintTo (const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase>
{
protected:
    void SetUp() override
    {
        writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.2, 1));
        writeAudio (folder.file ("old.wav"), sine (220.0, 44100.0, 0.1, 1));
        folder.file ("in.wav").createSymbolicLink (folder.file ("link.wav"), false);
        folder.file ("in.wav").createSymbolicLink (folder.file ("in-link.png"), false);
        folder.file ("old.wav").createSymbolicLink (folder.file ("old-link.png"), false);
        folder.file ("new.wav").createSymbolicLink (folder.file ("new-link.png"), false); // new.wav is not there yet
        ASSERT_EQ (link (folder.file ("in.wav").getFullPathName().toRawUTF8(), folder.file ("hard.wav").getFullPathName().toRawUTF8()), 0);
        folder.file ("folder.wav").createDirectory();
        folder.file ("folder.tvxp").createDirectory();
        folder.file ("float64.wav").replaceWithData (wavBytes (3, 64, 100).getData(), wavBytes (3, 64, 100).getSize());
        folder.file ("alaw.wav").replaceWithData (wavBytes (6, 8, 100).getData(), wavBytes (6, 8, 100).getSize());
        folder.file ("mulaw.wav").replaceWithData (wavBytes (7, 8, 100).getData(), wavBytes (7, 8, 100).getSize());
        ASSERT_EQ (mkfifo (folder.file ("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
        // A copy of /dev/null where root may make one; a second pipe elsewhere.
        const auto device = folder.file ("null.wav").getFullPathName();
        if (geteuid() != 0 || mknod (device.toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
            ASSERT_EQ (mkfifo (device.toRawUTF8(), 0644), 0);
        folder.file ("readonly.wav").replaceWithText ("a finished mix");
        chmod (folder.file ("readonly.wav").getFullPathName().toRawUTF8(), 0444);
    }

    /** Name, type, mode, size and content of every entry. */
    juce::StringArray snapshot() const
    {
        juce::StringArray entries;
        for (const auto& name : folder.fileNames())
        {
            struct stat info {};
            lstat (folder.file (name).getFullPathName().toRawUTF8(), &info);
            auto entry = name + " " + juce::String::toHexString ((int) info.st_mode) + " " + juce::String ((juce::int64) info.st_size);
            if (S_ISREG (info.st_mode))
                entry << " " << juce::String::toHexString (folder.file (name).loadFileAsString().hashCode64());
            entries.add (entry);
        }
        return entries;
    }

    ScratchFolder folder;
};

TEST_P (Refusal, SaysWhatIsWrongAndChangesNothing)
{
    const auto& c = GetParam();
    const auto before = snapshot();

    juce::StringArray arguments;
    for (const auto* argument : c.arguments)
        arguments.add (argument);
    const auto run = runRenderer (folder.get(), arguments);

    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains (c.expectedMessage)) << run.err;
    EXPECT_EQ (snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P (
    FilesOptionsAndInputs, Refusal,
    ::testing::Values (
        // The same file under two roles, however it is named.
        RefusalCase { "spectrogram_is_the_input", { "in.wav", "out.wav", "--spectrogram", "in-link.png" },
                      "the spectrogram file must not be the input file" },
        RefusalCase { "spectrogram_is_the_existing_output", { "in.wav", "old.wav", "--spectrogram", "old-link.png" },
                      "the spectrogram file must not be the output file" },
        RefusalCase { "spectrogram_is_the_output_to_be", { "in.wav", "new.wav", "--spectrogram", "new-link.png" },
                      "the spectrogram file must not be the output file" },
        RefusalCase { "output_is_the_input_through_a_symbolic_link", { "link.wav", "in.wav" }, "the output file must not be the input file" },
        RefusalCase { "output_is_a_hard_link_of_the_input", { "in.wav", "hard.wav" }, "the output file must not be the input file" },
        // Destinations that must not be replaced.
        RefusalCase { "output_is_read_only", { "in.wav", "readonly.wav" }, "readonly.wav: it is read-only" },
        RefusalCase { "output_is_a_pipe", { "in.wav", "pipe.wav" }, "pipe.wav: it exists and is not a regular file" },
        RefusalCase { "output_is_a_device", { "in.wav", "null.wav" }, "null.wav: it exists and is not a regular file" },
        RefusalCase { "output_named_like_a_file_is_a_folder", { "in.wav", "folder.wav" }, "folder.wav: it is a folder" },
        RefusalCase { "output_to_standard_output", { "in.wav", "-" }, "standard input and output are not supported" },
        RefusalCase { "input_from_standard_input", { "-", "out.wav" }, "standard input and output are not supported" },
        RefusalCase { "output_extension_unknown", { "in.wav", "out.mp3" }, "ends in '.mp3'; the output format is chosen by the extension" },
        RefusalCase { "output_without_extension", { "in.wav", "out" }, "has no extension" },
        RefusalCase { "spectrogram_not_png", { "in.wav", "out.wav", "--spectrogram", "s.jpg" }, "ending in .png" },
        // Inputs: say what is actually wrong.
        RefusalCase { "input_is_a_folder", { "folder.wav", "out.wav" }, "folder.wav: it is a folder, not a file" },
        RefusalCase { "preset_is_a_folder", { "in.wav", "out.wav", "--preset", "folder.tvxp" }, "folder.tvxp: it is a folder, not a file" },
        RefusalCase { "input_is_64_bit_float", { "float64.wav", "out.wav" },
                      "64-bit float WAV is not supported (supported: WAV and AIFF as 8, 16, 24 or 32-bit integer or 32-bit float" },
        RefusalCase { "input_is_a_law", { "alaw.wav", "out.wav" }, "A-law WAV is not supported" },
        RefusalCase { "input_is_mu_law", { "mulaw.wav", "out.wav" }, "-law WAV is not supported" },
        RefusalCase { "input_is_a_pipe", { "pipe.wav", "out.wav" }, "pipe.wav: it is not a regular file" },
        // Options: flags take no value, numbers are decimal, bit depths per format.
        RefusalCase { "flag_with_a_value", { "in.wav", "out.wav", "--stereo=no" }, "--stereo takes no value, not 'no'" },
        RefusalCase { "compensation_flag_with_a_value", { "in.wav", "out.wav", "--compensate-latency=false" }, "--compensate-latency takes no value" },
        RefusalCase { "quiet_flag_with_a_value", { "in.wav", "out.wav", "--quiet=1" }, "--quiet takes no value" },
        RefusalCase { "hexadecimal_tail", { "in.wav", "out.wav", "--tail", "0x10" }, "--tail expects seconds from 0 to 600 as a decimal number" },
        RefusalCase { "exponent_tail", { "in.wav", "out.wav", "--tail", "1e2" }, "--tail expects seconds" },
        RefusalCase { "hexadecimal_block_size", { "in.wav", "out.wav", "--block-size", "0x10" }, "--block-size expects a whole number" },
        RefusalCase { "hexadecimal_setting", { "in.wav", "out.wav", "--set", "dryLevel=0x1" }, "'0x1' is not a value of dryLevel" },
        RefusalCase { "bit_depth_not_offered", { "in.wav", "out.wav", "--bit-depth", "8" }, "--bit-depth expects 16, 24 or 32, not '8'" },
        RefusalCase { "bit_depth_not_for_flac", { "in.wav", "out.flac", "--bit-depth", "32" },
                      "--bit-depth 32 is not available for FLAC output; FLAC takes 16 or 24" },
        RefusalCase { "bit_depth_not_for_aiff", { "in.wav", "out.aiff", "--bit-depth=32" }, "AIFF takes 16 or 24" },
        RefusalCase { "bit_depth_for_ogg", { "in.wav", "out.ogg", "--bit-depth", "16" }, "--bit-depth does not apply to Ogg Vorbis output" }),
    [] (const auto& info) { return std::string (info.param.name); });

/** Permission problems are named as such. Root may read and write anything,
    so as root the renderer runs as "nobody" here. */
struct PermissionCase
{
    const char* name;
    std::vector<const char*> arguments;
    const char* expectedMessage;
};

void PrintTo (const PermissionCase& c, std::ostream* out) { *out << c.name; }

class Permissions : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P (Permissions, AreNamedAsPermissionProblems)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.2, 1));
    writeAudio (folder.file ("locked.wav"), sine (440.0, 44100.0, 0.2, 1));
    folder.file ("locked.tvxp").replaceWithText ("<tavrikPatch/>");
    chmod (folder.file ("locked.wav").getFullPathName().toRawUTF8(), 0);
    chmod (folder.file ("locked.tvxp").getFullPathName().toRawUTF8(), 0);
    folder.file ("closed").createDirectory();
    folder.file ("closed/writable.wav").replaceWithText ("a finished mix");
    chmod (folder.file ("closed/writable.wav").getFullPathName().toRawUTF8(), 0666);
    chmod (folder.file ("closed").getFullPathName().toRawUTF8(), 0555);

    const juce::String launcher = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    juce::StringArray arguments;
    for (const auto* argument : c.arguments)
        arguments.add (argument);
    const auto run = runRenderer (folder.get(), arguments, launcher);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.err.contains (c.expectedMessage)) << run.err;
    EXPECT_EQ (folder.file ("closed/writable.wav").loadFileAsString(), "a finished mix");
    chmod (folder.file ("closed").getFullPathName().toRawUTF8(), 0755); // so that the folder can be deleted
}

INSTANTIATE_TEST_SUITE_P (
    Cases, Permissions,
    ::testing::Values (PermissionCase { "unreadable_preset", { "in.wav", "out.wav", "--preset", "locked.tvxp" },
                                        "locked.tvxp: permission denied" },
                       PermissionCase { "unreadable_preset_listing", { "--list-parameters", "--preset", "locked.tvxp" },
                                        "locked.tvxp: permission denied" },
                       PermissionCase { "unreadable_input", { "locked.wav", "out.wav" }, "locked.wav: permission denied" },
                       PermissionCase { "new_file_in_a_closed_folder", { "in.wav", "closed/new.wav" },
                                        "no permission to create files in" },
                       // The file could be written, but its replacement cannot be made beside it.
                       PermissionCase { "writable_file_in_a_closed_folder", { "in.wav", "closed/writable.wav" },
                                        "no permission to create files in" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Replacing an existing output: through links, keeping its permissions.

TEST (Replacement, KeepsTheOldFilesPermissionsAndWritesThroughALink)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.2, 1));
    folder.file ("mix").createDirectory();
    folder.file ("mix/take.wav").replaceWithText ("the previous take");
    chmod (folder.file ("mix/take.wav").getFullPathName().toRawUTF8(), 0640);
    folder.file ("mix/take.wav").createSymbolicLink (folder.file ("take.wav"), false);

    const auto run = runRenderer (folder.get(), { "in.wav", "take.wav" });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    EXPECT_TRUE (folder.file ("take.wav").isSymbolicLink()) << "the link stays a link";
    struct stat info {};
    ASSERT_EQ (stat (folder.file ("mix/take.wav").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u);
    EXPECT_EQ (readAudio (folder.file ("mix/take.wav")).length(), readAudio (folder.file ("take.wav")).length());
    EXPECT_GT (readAudio (folder.file ("mix/take.wav")).length(), 0);
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "in.wav", "mix", "take.wav" }));
    EXPECT_EQ (juce::File (folder.file ("mix")).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

//==============================================================================
// An interrupted render leaves no temporary file.

class Interrupt : public ::testing::TestWithParam<int>
{
};

TEST_P (Interrupt, RemovesTheFilesBeingWritten)
{
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 8000.0, 0.1, 1));
    const auto in = folder.file ("in.wav").getFullPathName().toStdString();
    const auto out = folder.file ("out.wav").getFullPathName().toStdString();
    const auto png = folder.file ("s.png").getFullPathName().toStdString();

    // Ten minutes of tail: long enough to be caught while writing.
    std::vector<std::string> words { POLYVOXETER_RENDER_COMMAND, in, out, "--tail", "600", "--spectrogram", png, "--quiet" };
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    // Wait until both temporary files exist and the audio one has grown.
    bool writing = false;
    for (int i = 0; i < 2000 && ! writing; ++i)
    {
        juce::Thread::sleep (5);
        int temporaries = 0;
        juce::int64 largest = 0;
        for (const auto& name : folder.fileNames())
            if (name != "in.wav")
            {
                ++temporaries;
                largest = std::max (largest, folder.file (name).getSize());
            }
        writing = temporaries == 2 && largest > 100000;
    }
    ASSERT_TRUE (writing) << "the render never got going: " << folder.fileNames().joinIntoString (", ");

    kill (child, GetParam());
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == GetParam()) << "dies of the signal it was sent";
    EXPECT_EQ (folder.fileNames(), juce::StringArray ({ "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Signals, Interrupt, ::testing::Values (SIGINT, SIGTERM, SIGHUP),
                          [] (const auto& info)
                          {
                              return std::string (info.param == SIGINT ? "SIGINT" : info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                          });

//==============================================================================
// Inputs whose header or samples do not tell the whole truth.

struct HonestyCase
{
    const char* name;
    const char* fileName;
    void (*make) (const juce::File& file);
    double realSeconds;       // the audio actually in the file
    const char* warning;      // on stderr; empty: none
    const char* summaryText;  // in the summary
};

void PrintTo (const HonestyCase& c, std::ostream* out) { *out << c.name; }

constexpr double honestyRate = 8000.0;

/** Keeps the header (which promises 1 s) and a quarter of a second of samples. */
void writeTruncated (const juce::File& file, FileFormat format, size_t bytesPerSample)
{
    writeAudio (file, sine (440.0, honestyRate, 1.0, 1), format);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.replaceWithData (bytes.getData(), bytes.getSize() - (size_t) (0.75 * honestyRate) * bytesPerSample);
}

void writeTruncatedWav (const juce::File& file) { writeTruncated (file, FileFormat::wav, sizeof (float)); }
void writeTruncatedAiff (const juce::File& file) { writeTruncated (file, FileFormat::aiff, 3); }

void writeLyingHeader (const juce::File& file)
{
    const auto bytes = wavBytes (1, 16, (int) (0.5 * honestyRate), 0xfffffff0u);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

void writeHeaderOnly (const juce::File& file) { writeAudio (file, sine (440.0, honestyRate, 0.0, 1)); }

void writeAllNaN (const juce::File& file)
{
    auto audio = sine (440.0, honestyRate, 0.5, 1);
    for (int i = 0; i < audio.length(); ++i)
        audio.samples.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
    writeAudio (file, audio);
}

void writeSomeNonFinite (const juce::File& file)
{
    auto audio = sine (440.0, honestyRate, 0.5, 1, 0.5f);
    for (int i = 0; i < 30; ++i)
        audio.samples.setSample (0, 100 + i * 50, i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                              : std::numeric_limits<float>::infinity());
    writeAudio (file, audio);
}

class InputHonesty : public ::testing::TestWithParam<HonestyCase>
{
};

TEST_P (InputHonesty, RendersWhatIsThereAndSaysSo)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    c.make (folder.file (c.fileName));

    const auto run = runRenderer (folder.get(), withDry ({ c.fileName, "out.wav" }));
    ASSERT_EQ (run.exitCode, 0) << run.err;
    if (juce::String (c.warning).isEmpty())
        EXPECT_EQ (run.err, "");
    else
        EXPECT_TRUE (run.err.contains (c.warning)) << run.err;
    EXPECT_TRUE (run.out.contains (c.summaryText)) << run.out;
    EXPECT_TRUE (run.out.contains ("Duration     " + juce::String (c.realSeconds, 2) + " s in")) << run.out;

    const int latency = latencyFromSummary (run.out);
    const auto output = readAudio (folder.file ("out.wav"));
    EXPECT_EQ (output.length(), juce::roundToInt (c.realSeconds * honestyRate) + latency + juce::roundToInt (0.5 * honestyRate));
    for (int i = 0; i < output.length(); ++i)
        ASSERT_TRUE (std::isfinite (output.channel (0)[i])) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, InputHonesty,
    ::testing::Values (
        HonestyCase { "truncated_wav", "in.wav", writeTruncatedWav, 0.25,
                      "in.wav ends early: its header promises 1.00 s but the file holds 0.25 s",
                      "(the input ends early: its header promised 1.00 s)" },
        HonestyCase { "truncated_aiff", "in.aiff", writeTruncatedAiff, 0.25,
                      "in.aiff ends early: its header promises 1.00 s but the file holds 0.25 s", "the input ends early" },
        HonestyCase { "data_size_beyond_the_file", "in.wav", writeLyingHeader, 0.5, "ends early: its header promises",
                      "the input ends early" },
        HonestyCase { "header_only", "in.wav", writeHeaderOnly, 0.0, "in.wav holds no audio (a header only)", "(the input is empty)" },
        HonestyCase { "all_nan", "in.wav", writeAllNaN, 0.5, "",
                      "Warning: 4000 input samples were not numbers (NaN or infinity); they were rendered as silence" },
        HonestyCase { "some_nan_and_infinity", "in.wav", writeSomeNonFinite, 0.5, "", "Warning: 30 input samples were not numbers" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (InputHonesty, LevelsAreMeasuredOverTheFiniteSamples)
{
    ScratchFolder folder;
    writeSomeNonFinite (folder.file ("mixed.wav"));
    writeAllNaN (folder.file ("nan.wav"));

    const auto mixed = runRenderer (folder.get(), withDry ({ "mixed.wav", "a.wav" }));
    EXPECT_TRUE (mixed.out.contains ("Peak         in -6.0 dBFS")) << mixed.out;
    EXPECT_TRUE (mixed.out.contains ("RMS          in -9.0 dBFS")) << mixed.out;

    const auto nan = runRenderer (folder.get(), withDry ({ "nan.wav", "b.wav" }));
    EXPECT_TRUE (nan.out.contains ("Peak         in no finite samples, out -inf dBFS")) << nan.out;
}

//==============================================================================
// The output's extension chooses the format.

struct FormatCase
{
    const char* output;
    std::vector<const char*> extra;
    const char* formatName; // JUCE's name for the format
    int bitsPerSample;
    const char* summaryText;
    float tolerance; // largest difference to the dry input
};

void PrintTo (const FormatCase& c, std::ostream* out) { *out << c.output; }

class OutputFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (OutputFormats, WritesTheFormatItsExtensionNames)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    writeAudio (folder.file ("in.wav"), sine (440.0, 44100.0, 0.5, 1, 0.5f));
    juce::StringArray arguments { "in.wav", c.output, "--compensate-latency" };
    for (const auto* argument : c.extra)
        arguments.add (argument);
    const auto run = runRenderer (folder.get(), withDry (arguments));
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains (c.summaryText)) << run.out;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.file (c.output)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), juce::String (c.formatName));
    if (c.bitsPerSample > 0)
        EXPECT_EQ ((int) reader->bitsPerSample, c.bitsPerSample);

    const auto input = readAudio (folder.file ("in.wav"));
    const auto output = readAudio (folder.file (c.output));
    ASSERT_GE (output.length(), input.length());
    EXPECT_LT (largestDifference (output.channel (0), output.length(), 0, input.channel (0), input.length()), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Extensions, OutputFormats,
    ::testing::Values (FormatCase { "out.wav", {}, "WAV file", 32, "WAV 32-bit float", 1.0e-4f },
                       FormatCase { "out.WAV", { "--bit-depth", "16" }, "WAV file", 16, "WAV 16-bit", 1.0e-3f },
                       FormatCase { "out.aiff", {}, "AIFF file", 24, "AIFF 24-bit", 1.0e-4f },
                       FormatCase { "out.aif", { "--bit-depth", "16" }, "AIFF file", 16, "AIFF 16-bit", 1.0e-3f },
                       FormatCase { "out.flac", {}, "FLAC file", 24, "FLAC 24-bit", 1.0e-4f },
                       FormatCase { "out.flac", { "--bit-depth", "16" }, "FLAC file", 16, "FLAC 16-bit", 1.0e-3f },
                       // Lossy: the tone survives, sample for sample only roughly.
                       FormatCase { "out.ogg", {}, "Ogg-Vorbis file", 0, "Ogg Vorbis", 0.1f }),
    [] (const auto& info)
    {
        auto name = juce::String (info.param.output).replaceCharacter ('.', '_');
        for (const auto* extra : info.param.extra)
            name << "_" << juce::String (extra).retainCharacters ("0123456789");
        return name.toStdString();
    });

//==============================================================================
// The progress bar fits the terminal.

TEST (ProgressLine, FitsEveryTerminalWidthWithoutWrapping)
{
    for (const int columns : { 1, 4, 5, 12, 15, 20, 23, 30, 40, 80, 200 })
        for (const int percent : { 0, 7, 50, 100 })
        {
            const auto line = ProgressBar::lineFor (percent, columns);
            EXPECT_LT ((int) line.size(), columns) << columns << " columns: '" << line << "'";
            if (columns >= 5)
                EXPECT_NE (line.find (std::to_string (percent) + "%"), std::string::npos) << columns << " columns: '" << line << "'";
        }
    EXPECT_EQ (ProgressBar::lineFor (50, 80), "Rendering [####################....................]  50%");
    EXPECT_EQ (ProgressBar::lineFor (50, 40), "Rendering [###########...........]  50%");
}

//==============================================================================
// The README's rendering examples run as written.

juce::StringArray shellWords (const juce::String& line)
{
    juce::StringArray words;
    juce::String word;
    bool quoted = false, inWord = false;
    for (const auto character : line)
    {
        if (character == '"')
        {
            quoted = ! quoted;
            inWord = true;
        }
        else if (character == ' ' && ! quoted)
        {
            if (inWord)
                words.add (word);
            word.clear();
            inWord = false;
        }
        else
        {
            word << juce::String::charToString (character);
            inWord = true;
        }
    }
    if (inWord)
        words.add (word);
    return words;
}

TEST (Readme, RenderingExamplesRunAsWritten)
{
    const auto readme = juce::File (POLYVOXETER_README).loadFileAsString();
    ASSERT_TRUE (readme.contains ("polyvoxeter-render"));

    int examples = 0;
    for (const auto& line : juce::StringArray::fromLines (readme))
    {
        if (! line.startsWith ("polyvoxeter-render ") || line.contains ("[options]"))
            continue;
        auto words = shellWords (line);
        words.remove (0);

        ScratchFolder folder;
        const auto input = words[0];
        if (! input.startsWith ("--"))
        {
            const auto format = input.endsWith (".flac") ? FileFormat::flac : input.endsWith (".aif") || input.endsWith (".aiff") ? FileFormat::aiff : FileFormat::wav;
            writeAudio (folder.file (input), sine (440.0, 44100.0, 0.3, 1), format);
        }
        const auto run = runRenderer (folder.get(), words);
        EXPECT_EQ (run.exitCode, 0) << line << "\n" << run.err;
        ++examples;
    }
    EXPECT_GE (examples, 3);
}
} // namespace
