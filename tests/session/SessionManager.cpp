// A session manager for the end-to-end tests: it accepts the clients that register with it, asks
// them to save themselves as a log-off does when it receives SIGUSR1, and prints what they
// answer, one event a line on standard output.
//
//   zelmo_test_session_manager FOLDER [--crash-after-log-off | --no-interaction]
//
// It listens on a socket in FOLDER and writes the address for SESSION_MANAGER to FOLDER/address
// once it is ready. With --crash-after-log-off it ends as soon as it has asked a log-off; with
// --no-interaction its log-offs let no client ask the user anything.
// SIGTERM ends it; a test that wants it to vanish at another moment kills it.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
std::vector<IceConn> connections;
std::vector<SmsConn> clients;
bool shutdownCancelled = false;
bool crashesAfterLogOff = false;
bool allowsInteraction = true;

void Report(const std::string& Event) {
    std::printf("%s\n", Event.c_str());
    std::fflush(stdout);
}

void WriteSignal(int Signal) {
    const char byte = static_cast<char>(Signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Zelmo may be killed by its test at any moment: that must not end the manager.
void IgnoreBrokenConnection(IceConn) {}

// The socket is in the test's private folder; whoever reaches it is the test's own client.
Bool AcceptAnyHost(char*) {
    return True;
}

Status RegisterClient(SmsConn Client, SmPointer, char* PreviousId) {
    std::free(PreviousId);
    char* id = SmsGenerateClientID(Client);
    const Status replied = SmsRegisterClientReply(Client, id);
    Report(std::string("registered ") + id);
    std::free(id);
    return replied;
}

void InteractRequest(SmsConn Client, SmPointer, int) {
    Report("interact-request");
    SmsInteract(Client);
}

void InteractDone(SmsConn, SmPointer, Bool CancelShutdown) {
    Report(std::string("interact-done cancel-shutdown=") + (CancelShutdown ? "1" : "0"));
    shutdownCancelled = shutdownCancelled || CancelShutdown;
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn Client, SmPointer) {
    SmsSaveYourselfPhase2(Client);
}

// A refused log-off is called off for the client; an accepted one has it leave.
void SaveYourselfDone(SmsConn Client, SmPointer, Bool Success) {
    Report(std::string("save-yourself-done success=") + (Success ? "1" : "0"));
    if (shutdownCancelled) {
        SmsShutdownCancelled(Client);
        shutdownCancelled = false;
    } else {
        SmsDie(Client);
    }
}

void CloseConnection(SmsConn Client, SmPointer, int Count, char** Reasons) {
    SmFreeReasons(Count, Reasons);
    Report("connection-closed");
    std::erase(clients, Client);
    SmsCleanUp(Client);
}

void SetProperties(SmsConn, SmPointer, int Count, SmProp** Properties) {
    for (int index = 0; index < Count; ++index) {
        SmFreeProperty(Properties[index]);
    }
    std::free(Properties);
}

void DeleteProperties(SmsConn, SmPointer, int Count, char** Names) {
    for (int index = 0; index < Count; ++index) {
        std::free(Names[index]);
    }
    std::free(Names);
}

void GetProperties(SmsConn Client, SmPointer) {
    SmsReturnProperties(Client, 0, nullptr);
}

Status NewClient(SmsConn Client, SmPointer, unsigned long* Mask, SmsCallbacks* Callbacks, char**) {
    *Callbacks = {};
    Callbacks->register_client.callback = RegisterClient;
    Callbacks->interact_request.callback = InteractRequest;
    Callbacks->interact_done.callback = InteractDone;
    Callbacks->save_yourself_request.callback = SaveYourselfRequest;
    Callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    Callbacks->save_yourself_done.callback = SaveYourselfDone;
    Callbacks->close_connection.callback = CloseConnection;
    Callbacks->set_properties.callback = SetProperties;
    Callbacks->delete_properties.callback = DeleteProperties;
    Callbacks->get_properties.callback = GetProperties;
    *Mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    clients.push_back(Client);
    return 1;
}

// A log-off as a desktop asks it: save everything, the user may be asked, the session ends.
void LogOff() {
    Report("log-off");
    for (SmsConn client : clients) {
        SmsSaveYourself(client, SmSaveBoth, True,
                        allowsInteraction ? SmInteractStyleAny : SmInteractStyleNone, False);
        IceFlush(SmsGetIceConnection(client));
    }
    // Gone before the clients can answer, as a manager that crashes in the middle of a log-off.
    if (crashesAfterLogOff) {
        std::_Exit(1);
    }
}

// The local addresses only: the tests never reach a session manager over the network.
std::string LocalAddresses(int Count, IceListenObj* Listeners) {
    std::string addresses;
    for (int index = 0; index < Count; ++index) {
        char* address = IceGetListenConnectionString(Listeners[index]);
        const std::string text = address;
        std::free(address);
        if (text.starts_with("local/") || text.starts_with("unix/")) {
            addresses += (addresses.empty() ? "" : ",") + text;
        }
    }
    return addresses;
}

bool Publish(const std::string& Folder, const std::string& Addresses) {
    const std::string path = Folder + "/address";
    const std::string part = path + ".part";
    FILE* file = std::fopen(part.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fprintf(file, "%s\n", Addresses.c_str()) > 0;
    return std::fclose(file) == 0 && written && std::rename(part.c_str(), path.c_str()) == 0;
}

void ProcessConnection(IceConn Connection) {
    const IceProcessMessagesStatus status = IceProcessMessages(Connection, nullptr, nullptr);
    if (status == IceProcessMessagesIOError || status == IceProcessMessagesConnectionClosed) {
        std::erase(connections, Connection);
        IceSetShutdownNegotiation(Connection, False);
        IceCloseConnection(Connection);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string option = argc == 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 ||
        (argc == 3 && option != "--crash-after-log-off" && option != "--no-interaction")) {
        std::fprintf(stderr, "usage: %s FOLDER [--crash-after-log-off | --no-interaction]\n",
                     argv[0]);
        return 2;
    }
    crashesAfterLogOff = option == "--crash-after-log-off";
    allowsInteraction = option != "--no-interaction";
    const std::string folder = argv[1];
    char error[256] = "";
    IceSetIOErrorHandler(IgnoreBrokenConnection);
    if (!SmsInitialize("zelmo-tests", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    std::string port = folder + "/ice";
    int listenerCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForWellKnownConnections(port.data(), &listenerCount, &listeners, sizeof error,
                                          error)) {
        std::fprintf(stderr, "IceListenForWellKnownConnections: %s\n", error);
        return 1;
    }
    for (int index = 0; index < listenerCount; ++index) {
        IceSetHostBasedAuthProc(listeners[index], AcceptAnyHost);
    }
    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    std::signal(SIGUSR1, WriteSignal);
    std::signal(SIGTERM, WriteSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!Publish(folder, LocalAddresses(listenerCount, listeners))) {
        std::perror("address");
        return 1;
    }

    for (;;) {
        std::vector<pollfd> watched{{signalPipe[0], POLLIN, 0}};
        for (int index = 0; index < listenerCount; ++index) {
            watched.push_back({IceGetListenConnectionNumber(listeners[index]), POLLIN, 0});
        }
        for (IceConn connection : connections) {
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            char signal = 0;
            if (::read(signalPipe[0], &signal, 1) == 1 && signal == SIGTERM) {
                break;
            }
            LogOff();
        }
        for (int index = 0; index < listenerCount; ++index) {
            if (watched[1 + index].revents == 0) {
                continue;
            }
            IceAcceptStatus accepted = IceAcceptFailure;
            if (IceConn connection = IceAcceptConnection(listeners[index], &accepted)) {
                connections.push_back(connection);
            }
        }
        const std::vector<IceConn> ready = connections;
        for (std::size_t index = 0; index < ready.size(); ++index) {
            if (watched[1 + listenerCount + index].revents != 0) {
                ProcessConnection(ready[index]);
            }
        }
    }
    IceFreeListenObjs(listenerCount, listeners);
    return 0;
}
