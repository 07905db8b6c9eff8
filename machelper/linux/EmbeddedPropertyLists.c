// The helper's information and launchd property lists, carried in the executable itself, in the
// sections where the privileged-helper installation looks for them. The build names the files.
__asm__(".pushsection __info_plist,\"a\",@progbits\n"
        ".incbin \"" CORVANE_INFO_PLIST "\"\n"
        ".popsection\n"
        ".pushsection __launchd_plist,\"a\",@progbits\n"
        ".incbin \"" CORVANE_LAUNCHD_PLIST "\"\n"
        ".popsection\n");
