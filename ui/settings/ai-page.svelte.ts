import { errorText } from '../shell/errors';
import type { AiConfig, ProviderId } from '../shell/records';
import { isCommandLine, usesKey } from './ai-providers';
import type { ConnectionVerdict } from '../ai/connection-test';

/** The core's key, model and tool commands, and the connection test, as the page uses them. */
export interface AiPageClient {
  hasKey(provider: ProviderId): Promise<boolean>;
  setKey(provider: ProviderId, key: string): Promise<unknown>;
  clearKey(provider: ProviderId): Promise<unknown>;
  listModels(config: AiConfig): Promise<string[]>;
  cliVersion(provider: ProviderId): Promise<string | null>;
  testConnection(config: AiConfig): Promise<ConnectionVerdict>;
}

/**
 * What the AI page knows beyond the settings: whether a key is stored, the
 * tool's version, the models listed and the test's verdict. It is rebuilt
 * for every provider, and an answer that arrives after the user chose
 * another provider is dropped.
 */
export class AiPageState {
  provider = $state<ProviderId>('none');
  hasKey = $state(false);
  replacing = $state(false);
  keyInput = $state('');
  savingKey = $state(false);
  probing = $state(false);
  toolVersion = $state<string | null>(null);
  models = $state<string[]>([]);
  loadingModels = $state(false);
  testing = $state(false);
  verdict = $state<ConnectionVerdict | null>(null);
  error = $state<string | null>(null);

  #client: AiPageClient;
  #config: () => AiConfig;
  #round = 0;

  constructor(client: AiPageClient, config: () => AiConfig) {
    this.#client = client;
    this.#config = config;
  }

  /** Starts over for a provider: clears what was known and asks the core what it needs. */
  rebuild(provider: ProviderId): void {
    const round = ++this.#round;
    this.provider = provider;
    this.hasKey = false;
    this.replacing = false;
    this.keyInput = '';
    this.savingKey = false;
    this.probing = false;
    this.toolVersion = null;
    this.models = [];
    this.loadingModels = false;
    this.testing = false;
    this.verdict = null;
    this.error = null;
    if (usesKey(provider)) {
      this.#client.hasKey(provider).then(
        (stored) => this.#current(round) && (this.hasKey = stored),
        (error) => this.#current(round) && (this.error = errorText(error)),
      );
    } else if (isCommandLine(provider)) {
      this.probing = true;
      this.#client.cliVersion(provider).then(
        (version) => this.#settleProbe(round, version),
        () => this.#settleProbe(round, null),
      );
    }
  }

  async saveKey(): Promise<void> {
    const key = this.keyInput.trim();
    if (key === '' || this.savingKey) return;
    const round = this.#round;
    const provider = this.provider;
    this.savingKey = true;
    this.error = null;
    try {
      await this.#client.setKey(provider, key);
      if (!this.#current(round)) return;
      this.hasKey = true;
      this.replacing = false;
      this.keyInput = '';
      if (provider === 'anthropic' || provider === 'openai') void this.loadModels();
    } catch (error) {
      if (this.#current(round)) this.error = errorText(error);
    } finally {
      if (this.#current(round)) this.savingKey = false;
    }
  }

  async removeKey(): Promise<void> {
    const round = this.#round;
    this.error = null;
    try {
      await this.#client.clearKey(this.provider);
      if (this.#current(round)) this.hasKey = false;
    } catch (error) {
      if (this.#current(round)) this.error = errorText(error);
    }
  }

  async loadModels(): Promise<void> {
    const round = this.#round;
    this.loadingModels = true;
    this.error = null;
    try {
      const models = await this.#client.listModels(this.#config());
      if (!this.#current(round)) return;
      this.models = models;
      if (models.length === 0) this.error = "The provider didn't return any models.";
    } catch (error) {
      if (this.#current(round)) this.error = errorText(error);
    } finally {
      if (this.#current(round)) this.loadingModels = false;
    }
  }

  async runTest(): Promise<void> {
    if (this.testing) return;
    const round = this.#round;
    this.testing = true;
    this.verdict = null;
    const verdict = await this.#client.testConnection(this.#config());
    if (!this.#current(round)) return;
    this.verdict = verdict;
    this.testing = false;
  }

  #current(round: number): boolean {
    return round === this.#round;
  }

  #settleProbe(round: number, version: string | null): void {
    if (!this.#current(round)) return;
    this.toolVersion = version;
    this.probing = false;
  }
}
