#pragma once

// How Plugshell's AAX side drives the plug-in it hosts, whatever interface
// that plug-in speaks.

#include <cstdint>
#include <string>

namespace ostinar {

class AAX_IViewContainer;
class Plugshell_Parameters;
struct Plugshell_AlgorithmContext;

class IFakeHost {
public:
    explicit IFakeHost(Plugshell_Parameters* parameters) : mParameters(parameters) {}
    virtual ~IFakeHost() = default;
    IFakeHost(const IFakeHost&) = delete;
    IFakeHost& operator=(const IFakeHost&) = delete;

    // Opens the plug-in and makes it ready to play.
    virtual void Start() = 0;
    virtual void SetupProcessing() = 0;
    // Suspends and closes it; nothing reaches it afterwards.
    virtual void Quit() = 0;

    virtual std::string GetVendor() = 0;
    virtual std::string GetVersion() = 0;
    // -1 without a plug-in.
    virtual std::int32_t GetUniqueID() = 0;
    virtual std::int32_t GetParameterCount() = 0;
    // Name and normalised value of a parameter from 0 to the count - 1.
    virtual bool GetParameterInfo(std::int32_t index, std::string& name, float& value) = 0;
    // Renders one block of the context on the audio thread: transport, MIDI
    // input, then the plug-in into every output channel (those it does not
    // render are zeroed). Allocates nothing and never waits.
    virtual void Process(Plugshell_AlgorithmContext& context) = 0;
    // Tells the plug-in's controller of a host's parameter change (a plug-in
    // with one object for both, as VST 2.4 ones are, needs nothing here).
    virtual void SetParamNormalized(std::int32_t index, double value) = 0;
    // Hands a parameter change to the plug-in for processing.
    virtual void AddInputChangeForProcessing(std::int32_t index, double value) = 0;

    // The plug-in's editor in the AAX host's window, on the host's
    // user-interface thread: opened inside the container's native window,
    // its size (width and height, left as they are when it has none), and
    // the host's periodic call, which idles it.
    virtual void OpenEditor(AAX_IViewContainer* container) = 0;
    virtual void CloseEditor() = 0;
    virtual void GetViewSize(float& width, float& height) = 0;
    virtual int TimerWakeup() { return 0; }

    // The state: `size` is what the record must hold. With `data`, at most
    // `capacity` bytes are written there; false when they would not fit.
    virtual bool GetState(std::int32_t& size, void* data, std::int32_t capacity) = 0;
    // Restores a state record of `size` bytes; false when it is refused.
    virtual bool SetState(std::uint32_t size, const void* data) = 0;

protected:
    Plugshell_Parameters* mParameters;
};

}  // namespace ostinar
