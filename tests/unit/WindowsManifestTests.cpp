// SPDX-License-Identifier: GPL-3.0-or-later
// The application manifest of each Windows program, read from the built programs
// beside this test program: the common controls of today (version 6), per-monitor DPI
// awareness (version 2), long paths, the supported systems from Windows 7 to 11, and
// no elevation. The system's own reader takes it too: the activation context made from
// the program's manifest binds it to the common controls' version 6.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <windows.h>

namespace
{
const char* const programs[] = { "ZelphoranConnection.exe", "zelphoran.exe", "ZelphoranDemo.exe" };

juce::File program (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

/** The manifest the system reads at the program's start (resource 1 of type
    RT_MANIFEST), or an empty string when it has none. */
juce::String manifestOf (const juce::File& file)
{
    auto module = LoadLibraryExW (file.getFullPathName().toWideCharPointer(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return {};

    juce::String text;
    if (auto resource = FindResourceW (module, MAKEINTRESOURCEW (1), MAKEINTRESOURCEW (24)))
        if (auto loaded = LoadResource (module, resource))
            text = juce::String::fromUTF8 (static_cast<const char*> (LockResource (loaded)),
                                           (int) SizeofResource (module, resource));
    FreeLibrary (module);
    return text;
}

/** What the system says of an activation context, in a block as large as it needs. */
bool queryContext (HANDLE context, DWORD* index, ACTIVATION_CONTEXT_INFO_CLASS what, juce::HeapBlock<char>& result)
{
    SIZE_T needed = 0;
    QueryActCtxW (0, context, index, (ULONG) what, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    result.calloc (needed);
    return QueryActCtxW (0, context, index, (ULONG) what, result.get(), needed, &needed) != FALSE;
}

/** The text of every element of this name (its namespace aside), in order. */
juce::StringArray textsOf (const juce::XmlElement& xml, const juce::String& name)
{
    juce::StringArray texts;
    if (xml.getTagNameWithoutNamespace() == name)
        texts.add (xml.getAllSubText().trim());
    for (auto* child : xml.getChildIterator())
        texts.addArray (textsOf (*child, name));
    return texts;
}

/** Every element of this name, with its attributes. */
juce::Array<const juce::XmlElement*> elementsOf (const juce::XmlElement& xml, const juce::String& name)
{
    juce::Array<const juce::XmlElement*> found;
    if (xml.getTagNameWithoutNamespace() == name)
        found.add (&xml);
    for (auto* child : xml.getChildIterator())
        found.addArray (elementsOf (*child, name));
    return found;
}
} // namespace

TEST (WindowsManifest, EveryProgramCarriesItsManifest)
{
    for (auto* name : programs)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (program (name).existsAsFile());
        const auto text = manifestOf (program (name));
        ASSERT_TRUE (text.isNotEmpty()) << "no manifest";
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << text;

        // The common controls of today: message boxes, buttons and dialogs look as on
        // the rest of the system.
        bool commonControls6 = false;
        for (auto* identity : elementsOf (*xml, "assemblyIdentity"))
            commonControls6 = commonControls6
                || (identity->getStringAttribute ("name") == "Microsoft.Windows.Common-Controls"
                    && identity->getStringAttribute ("version") == "6.0.0.0"
                    && identity->getStringAttribute ("publicKeyToken") == "6595b64144ccf1df");
        EXPECT_TRUE (commonControls6) << text;

        EXPECT_EQ (textsOf (*xml, "dpiAwareness"), juce::StringArray ("PerMonitorV2, PerMonitor"));
        EXPECT_EQ (textsOf (*xml, "dpiAware"), juce::StringArray ("true/pm"));
        EXPECT_EQ (textsOf (*xml, "longPathAware"), juce::StringArray ("true"));

        juce::StringArray systems;
        for (auto* os : elementsOf (*xml, "supportedOS"))
            systems.add (os->getStringAttribute ("Id"));
        EXPECT_EQ (systems, juce::StringArray ({ "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",    // 7
                                                 "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",    // 8
                                                 "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",    // 8.1
                                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" })); // 10, 11

        const auto levels = elementsOf (*xml, "requestedExecutionLevel");
        ASSERT_EQ (levels.size(), 1);
        EXPECT_EQ (levels[0]->getStringAttribute ("level"), "asInvoker");
    }
}

TEST (WindowsManifest, TheSystemTakesTheManifestAndFindsTheCommonControlsOfVersionSix)
{
    for (auto* name : programs)
    {
        SCOPED_TRACE (name);
        const auto path = program (name).getFullPathName();
        ACTCTXW context {};
        context.cbSize = sizeof (context);
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = path.toWideCharPointer();
        context.lpResourceName = MAKEINTRESOURCEW (1);
        const auto handle = CreateActCtxW (&context);
        ASSERT_NE (handle, INVALID_HANDLE_VALUE) << "the system refused the manifest, error " << GetLastError();

        // The assemblies the system bound the program to, by their identities: the
        // program's own first, then what it depends on.
        juce::StringArray identities;
        juce::HeapBlock<char> details;
        if (queryContext (handle, nullptr, ActivationContextDetailedInformation, details))
        {
            const auto count = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*> (details.get())->ulAssemblyCount;
            for (DWORD index = 1; index <= count; ++index)
            {
                juce::HeapBlock<char> assembly;
                if (queryContext (handle, &index, AssemblyDetailedInformationInActivationContext, assembly))
                    identities.add (juce::String (reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*> (
                        assembly.get())->lpAssemblyEncodedAssemblyIdentity));
            }
        }
        ReleaseActCtx (handle);

        ASSERT_FALSE (identities.isEmpty());
        EXPECT_TRUE (identities[0].startsWith ("Zelphoran.")) << identities.joinIntoString ("\n");
        bool commonControls6 = false;
        for (auto& identity : identities)
            commonControls6 = commonControls6 || (identity.startsWith ("Microsoft.Windows.Common-Controls,")
                                                  && identity.contains ("version=\"6."));
        EXPECT_TRUE (commonControls6) << identities.joinIntoString ("\n");
    }
}
