import { useCallback, useEffect, useState } from "react";
import { Route, Routes, useNavigate } from "react-router";
import { AccountPage } from "../account/AccountPage";
import { AdminPage } from "../account/AdminPage";
import { JobPage } from "../workspace/JobPage";
import { NewJobPage } from "../workspace/NewJobPage";
import { StudioPage } from "../workspace/StudioPage";
import { api, getToken, setToken, setUnauthorizedHandler } from "./api";
import { AuthScreen } from "./AuthScreen";
import { Frame } from "./Frame";
import type { Me } from "./records";

export function App() {
  const [me, setMe] = useState<Me | null>(null);
  const [ready, setReady] = useState(false);
  const navigate = useNavigate();

  /** Reads the signed-in user again; resolves to whether someone is signed in now. */
  const checkSession = useCallback(async (): Promise<boolean> => {
    let next: Me | null = null;
    if (getToken()) {
      try {
        next = await api.me();
      } catch {
        // Any failure means signed out; only a 401 has already dropped the token.
      }
    }
    setMe(next);
    setReady(true);
    return next !== null;
  }, []);

  useEffect(() => {
    setUnauthorizedHandler(() => setMe(null));
    void checkSession();
  }, [checkSession]);

  const signOut = useCallback(() => {
    setToken("");
    setMe(null);
    navigate("/");
  }, [navigate]);

  if (!ready) return null;
  if (!me) return <AuthScreen onLoggedIn={checkSession} />;

  return (
    <Frame me={me} onSignOut={signOut}>
      <Routes>
        <Route path="/" element={<StudioPage />} />
        <Route path="/new" element={<NewJobPage />} />
        <Route path="/job/:id" element={<JobPage />} />
        <Route path="/settings" element={<AccountPage me={me} refresh={checkSession} />} />
        {me.user.role === "admin" && <Route path="/admin" element={<AdminPage />} />}
        <Route path="*" element={null} />
      </Routes>
    </Frame>
  );
}
