#import <Foundation/Foundation.h>

// The launchd Mach service under which the helper listens, and under which its client connects.
#define kHelperToolMachServiceName @"com.talvik.cv.helper"

// What the helper exports to its client over XPC.
@protocol LaunchCorvaneProtocol

// Starts the main executable of the application bundle at path, with the helper's privileges and
// the arguments "-authenticate" and "Arg2", without waiting for it, and replies
// (nil, "SUCCESS Reply String"). When path names no bundle with an executable, or the executable
// cannot be started, the reply is an error and a nil text, and nothing is started.
// authorization is the client's authorization in external form; it is not examined.
- (void)launchCorvaneApplication:(NSString *)path
                   authorization:(NSData *)authorization
                       withReply:(void (^)(NSError *error, NSString *replyText))reply;

@end
