#import <Foundation/Foundation.h>

#import "LaunchCorvaneProtocol.h"

// The helper's one object: it listens on the helper's Mach service, accepts connections from the
// authorized client only, and serves LaunchCorvaneProtocol on them.
@interface RemoteObject : NSObject <NSXPCListenerDelegate, LaunchCorvaneProtocol> {
@private
    // Declared here, not synthesized: the runtime that GNUstep uses has fixed instance layouts.
    NSXPCListener *_listener;
    BOOL _shouldDebug;
    NSString *_clientRequirement;
}

@property (atomic, strong) NSXPCListener *listener;
@property (nonatomic, assign) BOOL shouldDebug;

// Creates the listener for the helper's Mach service, with this object as its delegate.
- (instancetype)init;

// Resumes the listener and runs the current thread's run loop; does not return while it runs.
// The argument is not consulted.
- (void)run:(NSInteger)unused;

// nil when the client whose authorization authData holds (in external form) has the right that
// guards command; otherwise an error of NSOSStatusErrorDomain whose code is the status of
// Authorization Services (errSecParam when authData is not exactly one external form).
- (NSError *)checkAuthorization:(NSData *)authData command:(SEL)command;

@end
