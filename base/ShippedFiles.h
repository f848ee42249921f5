#pragma once

#include <juce_core/juce_core.h>

// Where the files that travel with the plug-in and its programs are found at run time, wherever they were put:
// inside a bundle, beside a program, or under the prefix a package or an unpacked tarball installed them to.
// Nothing here depends on the path the build or the installer used: every place is found from the module.

namespace reso
{

// The folder of licence texts (the licence, the third-party notices, the fonts' licences) that travels with a
// module: "Contents/Resources/Licenses" in a VST3 bundle, "Licenses" beside the module (an LV2 bundle, the
// program as build.sh installs it), or the documentation folder of the prefix a program is installed under
// (bin/../share/doc/tesmar-orvel in /usr, ~/.local or a tarball unpacked and moved anywhere). An empty File
// when there is none.
juce::File shippedLicences (const juce::File& module);

// The running program's own file, links resolved: a program started through PATH or through a link is found
// where it is, not by the name that started it.
juce::File runningProgram();

} // namespace reso
