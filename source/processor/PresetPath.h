#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** The preset file a program channel came from. Written and read by the
    message thread, a host's state calls on its own threads and the editor's
    timer (never the audio thread), so every access copies the string under a
    short lock: a reader can never see a string half replaced. */
class PresetPath
{
public:
    PresetPath() = default;
    PresetPath (const PresetPath& other) : path (other.get()) {}

    PresetPath& operator= (const PresetPath& other)
    {
        if (this != &other)
            set (other.get());
        return *this;
    }

    PresetPath& operator= (const juce::String& newPath)
    {
        set (newPath);
        return *this;
    }

    juce::String get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return path;
    }

    void set (const juce::String& newPath)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        path = newPath;
    }

    operator juce::String() const { return get(); }

    friend bool operator== (const PresetPath& a, const juce::String& b) { return a.get() == b; }
    friend bool operator!= (const PresetPath& a, const juce::String& b) { return ! (a == b); }

private:
    mutable std::mutex mutex;
    juce::String path;
};
